#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check_dark_themes.sh HUMIDITY_LAB
# On a throwaway dummy X server: the task page after a check of four empty answers looks the same
# under dark desktop themes as with none. Each run opens the task page, measures, presses
# "проверить" once it is enabled (every field then reads «ошибка» in red) and photographs the
# window. Checked in every run: the fields' white background, black frame and red text, black
# button texts on light faces, a white page; and the results table, the speed buttons and the
# page buttons pixel for pixel as in the run with no theme. The themes tried:
#   qt6ct with its dark colour scheme "darker", the Windows style and a style sheet of dark fields
#   (and the scheme changed while the program runs: qt6ct applies a change at once);
#   Qt's GTK theme with Adwaita:dark, and QT_STYLE_OVERRIDE=Windows.
# Needs ImageMagick, xdotool, qt6ct and qt6-gtk-platformtheme.
set -u
here=$(dirname "$0")
. "$here/dummy_xorg.sh"
. "$here/window_positions.sh"
app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
for theme in libqt6ct.so libqgtk3.so; do
  [ -e "$plugins/platformthemes/$theme" ] ||
    { echo "needs $plugins/platformthemes/$theme (Debian: qt6ct, qt6-gtk-platformtheme)" >&2; exit 1; }
done

app_pid=""
work=$(mktemp -d "${TMPDIR:-/tmp}/dark-themes.XXXXXX") || exit 1
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  dummy_xorg_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

dummy_xorg_start || exit 1

# Window-client rectangles (width x height + left + top), from ui/Unit1.ui: the task page starts
# at 8, 8. The four answer fields (121 x 33 at top 176), the results header with the fields, the
# three speed buttons and the page buttons.
fields=("121x33+304+184" "121x33+440+184" "121x33+616+184" "121x33+816+184")
header="681x167+296+64"
speed_buttons="496x28+296+720"
page_buttons="160x214+1012+580"

# pixel SHOT X Y: the colour at X, Y as rrggbb.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info:- | cut -c1-6 | tr 'A-F' 'a-f'; }
# count SHOT RECT RRGGBB: how many pixels of RECT have exactly that colour.
count() {
  convert "$1" -crop "$2" +repage -fill black +opaque "#$3" -fill white -opaque "#$3" \
    -format "%[fx:int(mean*w*h+0.5)]" info:-
}
# at least SHOT RECT RRGGBB N: true when RECT holds at least N pixels of that colour.
at_least() { [ "$(count "$1" "$2" "$3")" -ge "$4" ]; }
# light SHOT X Y: true when every channel of the pixel is at least 0xe0.
light() {
  local colour
  colour=$(pixel "$1" "$2" "$3")
  [ $((16#${colour:0:2})) -ge 224 ] && [ $((16#${colour:2:2})) -ge 224 ] && [ $((16#${colour:4:2})) -ge 224 ]
}

failed=0
fail() {
  echo "FAIL ($1): $2" >&2
  failed=1
}

# looks_as_described NAME SHOT: the colours that hold in every run.
looks_as_described() {
  local name=$1 shot=$2 rect left top i
  for i in 0 1 2 3; do
    rect=${fields[$i]}
    left=${rect#*+}
    top=${left#*+}
    left=${left%+*}
    # Right of «ошибка», which starts at the left edge: the field's own background.
    [ "$(pixel "$shot" $((left + 110)) $((top + 16)))" = ffffff ] ||
      fail "$name" "field $((i + 1)) background is #$(pixel "$shot" $((left + 110)) $((top + 16))), not white"
    [ "$(pixel "$shot" "$left" $((top + 16)))" = 000000 ] ||
      fail "$name" "field $((i + 1)) frame is #$(pixel "$shot" "$left" $((top + 16))), not black"
    at_least "$shot" "$rect" ff0000 100 ||
      fail "$name" "field $((i + 1)) does not show «ошибка» in red (#ff0000)"
  done
  # "проверить", enabled, and the page button "заставка": black text on a light face.
  at_least "$shot" "144x20+472+724" 000000 40 || fail "$name" "\"проверить\" has no black text"
  light "$shot" 470 734 || fail "$name" "\"проверить\" has a face of #$(pixel "$shot" 470 734)"
  at_least "$shot" "144x20+1020+584" 000000 40 || fail "$name" "\"заставка\" has no black text"
  light "$shot" 1016 594 || fail "$name" "\"заставка\" has a face of #$(pixel "$shot" 1016 594)"
  # The task page's own white background, between the psychrometer and the table.
  [ "$(pixel "$shot" 280 500)" = ffffff ] || fail "$name" "the task page is #$(pixel "$shot" 280 500)"
}

# same_as_reference NAME SHOT: the parts the random readings do not move, as with no theme.
same_as_reference() {
  local rect difference
  for rect in "$header" "$speed_buttons" "$page_buttons"; do
    difference=$(compare -metric AE "$work/reference.png[$rect]" "$2[$rect]" null: 2>&1)
    [ "$difference" = 0 ] || fail "$1" "$difference pixels of $rect differ from the run with no theme"
  done
}

app_has_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
stop_app() {
  kill -TERM "$app_pid" 2>/dev/null
  dummy_xorg_wait_until 20 app_has_ended || kill -KILL "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

# checked_page SHOT: presses "проверить" until the first field turns red (the measurement and
# its prompt take up to about 7 s), then photographs the window with the pointer off it.
window=""
checked_page() {
  local tries
  for tries in $(seq 120); do
    xdotool mousemove --window "$window" 536 734 click 1
    xdotool mousemove 0 0
    sleep 0.5
    import -window "$window" "$1" || return 1
    at_least "$1" "${fields[0]}" ff0000 100 && { sleep 0.5; import -window "$window" "$1"; return; }
  done
  return 1
}

# run NAME SHOT [VARIABLE=VALUE...]: the program in a home of its own with those variables.
run() {
  local name=$1 shot=$2
  shift 2
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$@" "$app" &
  app_pid=$!
  window=$(dummy_xorg_window "$app_pid") || { fail "$name" "no window appeared"; return 1; }
  xdotool mousemove --window "$window" $(window_position Btn_exp1) click 1
  xdotool mousemove --window "$window" $(window_position Btn_izm) click 1
  checked_page "$shot" || { fail "$name" "the fields never showed «ошибка»"; return 1; }
}

mkdir -p "$work/home/.config/qt6ct" "$work/home/.config/gtk-3.0"

# The look with no theme at all.
if run "no theme" "$work/reference.png"; then
  looks_as_described "no theme" "$work/reference.png"
fi
stop_app
[ "$failed" -eq 0 ] || exit 1

# qt6ct: its darkest scheme, another style and a style sheet.
printf 'QLineEdit { background: #202020; color: #e0e0e0; }\nQPushButton { background: #303030; }\n' \
  >"$work/dark.qss"
qt6ct_config() {
  printf '[Appearance]\ncustom_palette=true\ncolor_scheme_path=%s\nstyle=Windows\n' "$1"
  printf '[Interface]\nstylesheets=%s\n' "$work/dark.qss"
}
qt6ct_config /usr/share/qt6ct/colors/darker.conf >"$work/home/.config/qt6ct/qt6ct.conf"
if run "qt6ct darker" "$work/qt6ct.png" QT_QPA_PLATFORMTHEME=qt6ct; then
  looks_as_described "qt6ct darker" "$work/qt6ct.png"
  same_as_reference "qt6ct darker" "$work/qt6ct.png"
  # A new scheme while the window is open: qt6ct watches its folder and applies it.
  qt6ct_config /usr/share/qt6ct/colors/dusk.conf >"$work/home/.config/qt6ct/qt6ct.conf.new"
  mv "$work/home/.config/qt6ct/qt6ct.conf.new" "$work/home/.config/qt6ct/qt6ct.conf"
  sleep 2
  import -window "$window" "$work/qt6ct-changed.png"
  looks_as_described "qt6ct changed to dusk" "$work/qt6ct-changed.png"
  same_as_reference "qt6ct changed to dusk" "$work/qt6ct-changed.png"
fi
stop_app

# GTK: Adwaita's dark variant, and a style forced by the environment.
if run "gtk3 Adwaita:dark" "$work/gtk3.png" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark \
  QT_STYLE_OVERRIDE=Windows; then
  looks_as_described "gtk3 Adwaita:dark" "$work/gtk3.png"
  same_as_reference "gtk3 Adwaita:dark" "$work/gtk3.png"
fi
stop_app

if [ "$failed" -ne 0 ]; then
  # Kept for a look at what differed.
  keep="${TMPDIR:-/tmp}/dark-themes-failed"
  rm -rf "$keep" && mkdir -p "$keep" && cp "$work"/*.png "$keep"/ && echo "screenshots in $keep" >&2
  exit 1
fi
echo "the window looks the same with no theme, under qt6ct (darker, then dusk) and GTK Adwaita:dark"
