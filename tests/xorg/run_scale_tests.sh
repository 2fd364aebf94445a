#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_scale_tests.sh HUMIDITY_LAB
# The program on screens of other sizes and densities, each on a throwaway dummy X server of its
# own: a 3840 x 2160 screen at ratio 2 (from QT_SCALE_FACTOR and from Xft.dpi) is switched to
# 3200 x 1800; on screens with nothing as large as the window it is shrunk to fit. In every case
# the window lies wholly on the screen, its buttons work where they are drawn and the starting
# mode comes back. A window shrunk to fit stands in the middle of the screen with the frame it
# really gets (none without a window manager). Under a window manager that minimises it all the
# same, it comes straight back. Without a window manager the window has no frame, so xdotool's
# window coordinates are the client area's.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
. "$(dirname "$0")/window_positions.sh"

app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }

app_pid=""
app_log=$(mktemp) || exit 1
cleanup() {
  stop_app
  dummy_xorg_stop_wm
  rm -f "$app_log"
  dummy_xorg_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Client-area points in the window's described pixels: a point well inside the psychrometer's
# grey panel, which only the task page shows, and the buttons from window_positions.sh.
card_point=(130 670)
card_colour="214,218,218"

stop_app() {
  [ -n "$app_pid" ] || return 0
  kill -KILL "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

screen_size() { xrandr --current | sed -n 's/^Screen 0:.* current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }
shows() { [ "$(screen_size)" = "$1" ]; }
app_has_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# The client area in root-window device pixels (win_x, win_y, win_w, win_h) and the frame a
# window manager put round it (frame_left, frame_right, frame_top, frame_bottom).
window_geometry() {
  local info extents
  info=$(xwininfo -id "$1")
  win_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  win_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  win_w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  win_h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ',')
  read -r frame_left frame_right frame_top frame_bottom <<<"${extents:-0 0 0 0}"
}

# device X Y: a described client point in root-window device pixels, at the window's ratio.
device_x() { echo $((win_x + ($1 * win_w + 592) / 1184)); }
device_y() { echo $((win_y + ($1 * win_h + 406) / 812)); }

click_at() {
  xdotool mousemove "$(device_x "$1")" "$(device_y "$2")" click 1
  xdotool mousemove 0 0
}

colour_at() {
  import -window root -crop "1x1+$(device_x "$1")+$(device_y "$2")" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*srgb(\([0-9]*,[0-9]*,[0-9]*\)).*/\1/p'
}

shows_card() { [ "$(colour_at "${card_point[@]}")" = "$card_colour" ]; }
hides_card() { ! shows_card; }

has_frame() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q " = "; }
# Mapped again, and not left iconic by the window manager.
is_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable" &&
    ! xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Iconic"
}

# try_case LAYOUT START RUNNING [VAR=VALUE...]: sets problem on a fault. $WM, if set, names a
# window manager to run first; $XFT_DPI an Xft.dpi resource to set.
try_case() {
  local layout=$1 start=$2 running=$3 window status screen_w screen_h
  shift 3
  dummy_xorg_start "$layout" || { problem="no server"; return; }
  if [ -n "${XFT_DPI:-}" ]; then echo "Xft.dpi: $XFT_DPI" | xrdb -merge; fi
  shows "$start" || { problem="the server started at $(screen_size), not $start"; return; }
  if [ -n "${WM:-}" ]; then
    command -v "$WM" >/dev/null || { problem="$WM is not installed"; return; }
    dummy_xorg_start_wm "$WM" || { problem="$WM did not start"; return; }
  fi

  env "$@" "$app" >"$app_log" 2>&1 &
  app_pid=$!
  window=$(dummy_xorg_window "$app_pid") || { problem="no window appeared"; return; }
  dummy_xorg_wait_until 20 shows "$running" ||
    { problem="shows $(screen_size) while running, not $running"; return; }
  if [ -n "${WM:-}" ]; then
    dummy_xorg_wait_until 20 has_frame "$window" || { problem="$WM put no frame round it"; return; }
  fi
  sleep 0.5
  window_geometry "$window"
  echo "     window: ${win_w}x${win_h} at ${win_x},${win_y}, frame" \
    "$frame_left $frame_right $frame_top $frame_bottom, on $(screen_size)"
  IFS=x read -r screen_w screen_h <<<"$(screen_size)"
  local free_left=$((win_x - frame_left)) free_top=$((win_y - frame_top))
  local free_right=$((screen_w - win_x - win_w - frame_right))
  local free_bottom=$((screen_h - win_y - win_h - frame_bottom))
  [ "$free_left" -ge 0 ] && [ "$free_top" -ge 0 ] && [ "$free_right" -ge 0 ] &&
    [ "$free_bottom" -ge 0 ] || { problem="the window and its frame are not wholly on the screen"; return; }
  if [ "$((win_w * 1000 / 1184))" -lt 999 ]; then
    echo "     shrunk: free $free_left left, $free_right right, $free_top above, $free_bottom below"
    [ $((free_left - free_right)) -le 1 ] && [ $((free_right - free_left)) -le 1 ] &&
      [ $((free_top - free_bottom)) -le 1 ] && [ $((free_bottom - free_top)) -le 1 ] ||
      { problem="the shrunk window is not in the middle of the screen"; return; }
  fi
  if [ -n "${WM:-}" ]; then
    # (The window comes back at once, too soon to see it go.)
    xdotool windowminimize "$window"
    sleep 1
    dummy_xorg_wait_until 10 is_viewable "$window" ||
      { problem="minimised by $WM, the window did not come back"; return; }
    sleep 0.5
  fi

  click_at $(window_position Btn_exp1)
  dummy_xorg_wait_until 10 shows_card ||
    { problem="\"задание\" did not show the task page (sees $(colour_at "${card_point[@]}"))"; return; }
  click_at $(window_position Btn_tit)
  dummy_xorg_wait_until 10 hides_card || { problem="\"заставка\" did not show the title page"; return; }
  click_at $(window_position Btn_close)
  dummy_xorg_wait_until 20 app_has_ended || { problem="\"выход\" did not close the program"; return; }
  wait "$app_pid"
  status=$?
  app_pid=""
  [ "$status" -eq 0 ] || { problem="the program ended with status $status"; return; }
  shows "$start" || problem="shows $(screen_size) afterwards, not $start"
}

passed=0
failed=0
check_case() {
  local name=$1
  shift
  problem=""
  try_case "$@"
  stop_app
  dummy_xorg_stop_wm
  if [ -z "$problem" ]; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name: $problem"
    sed 's/^/    program: /' "$app_log"
    failed=$((failed + 1))
  fi
  dummy_xorg_stop
}

check_case "ratio 2 from QT_SCALE_FACTOR" HiDPI 3840x2160 3200x1800 QT_SCALE_FACTOR=2
XFT_DPI=192 check_case "ratio 2 from Xft.dpi" HiDPI 3840x2160 3200x1800
# 2400 x 1350 is not offered: the mode stays and the window fits as it is.
check_case "ratio 1.5, no mode for it" HiDPI 3840x2160 3840x2160 QT_SCALE_FACTOR=1.5
check_case "largest mode 1366x768" Small1366 1366x768 1366x768
check_case "only 1024x768" Small1024 1024x768 1024x768
# Window managers frame the window at the screen's own ratio; the frame must fit too.
WM=openbox check_case "1366x768 under openbox" Small1366 1366x768 1366x768
WM=openbox check_case "1024x768 under openbox" Small1024 1024x768 1024x768
WM=xfwm4 check_case "1024x768 under xfwm4" Small1024 1024x768 1024x768
WM=xfwm4 check_case "1366x768 under xfwm4" Small1366 1366x768 1366x768
WM=openbox check_case "ratio 2 under openbox" HiDPI 3840x2160 3200x1800 QT_SCALE_FACTOR=2

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
