#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_xorg_tests.sh HUMIDITY_LAB
# Runs the program on a throwaway dummy X server and checks that it shows 1600 x 900 while it
# runs and gives the starting mode back however it is closed, and that it asks window managers
# (openbox, xfwm4) for a frame with a close box only.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
. "$(dirname "$0")/window_positions.sh"

app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }

app_pid=""
app_log=""
wm_pid=""
cleanup() {
  stop_app
  stop_wm
  [ -n "$app_log" ] && rm -f "$app_log"
  dummy_xorg_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

dummy_xorg_start || exit 1
app_log=$(mktemp) || exit 1
output=$(xrandr --current | awk '/ connected primary / { print $1; exit }')
[ -n "$output" ] || { echo "no primary output on the dummy server" >&2; exit 1; }

# "WxH" when the screen and the primary output agree, both sizes otherwise.
shown_size() {
  xrandr --current | awk -v output="$output" '
    /^Screen 0:/ && match($0, /current [0-9]+ x [0-9]+/) {
      split(substr($0, RSTART + 8, RLENGTH - 8), sides, " x "); screen = sides[1] "x" sides[2]
    }
    $1 == output {
      for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, geometry, "+"); crtc = geometry[1] }
    }
    END { print (screen == crtc ? screen : "screen " screen ", output " crtc) }'
}

shows() { [ "$(shown_size)" = "$1" ]; }
app_has_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

passed=0
failed=0
problem=""

stop_app() {
  [ -n "$app_pid" ] || return 0
  kill -KILL "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

# try_restore START_MODE QUIT: QUIT is "button" or a signal name; sets problem on a fault.
try_restore() {
  local start=$1 quit=$2 window status
  xrandr --output "$output" --mode "$start"
  shows "$start" || { problem="the start mode could not be set, shows $(shown_size)"; return; }

  "$app" >"$app_log" 2>&1 &
  app_pid=$!
  dummy_xorg_wait_until 20 shows 1600x900 ||
    { problem="shows $(shown_size) while running, not 1600x900"; return; }
  window=$(dummy_xorg_window "$app_pid") || { problem="no window appeared"; return; }
  echo "     window: $(xdotool getwindowgeometry "$window" | tr -s '\n ' ' ')"
  if [ "$quit" = button ]; then
    xdotool mousemove --window "$window" $(window_position Btn_close) click 1
  else
    kill -s "$quit" "$app_pid"
  fi
  dummy_xorg_wait_until 20 app_has_ended || { problem="the program did not end"; return; }
  wait "$app_pid"
  status=$?
  app_pid=""
  [ "$status" -eq 0 ] || { problem="the program ended with status $status"; return; }
  shows "$start" || problem="shows $(shown_size) afterwards"
}

check_restore() {
  local name="start $1, quit by $2"
  problem=""
  try_restore "$1" "$2"
  stop_app
  if [ -z "$problem" ]; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name: $problem"
    sed 's/^/    program: /' "$app_log"
    failed=$((failed + 1))
  fi
}

stop_wm() {
  [ -n "$wm_pid" ] || return 0
  kill -TERM "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=""
}

wm_is_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
has_allowed_actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q " = "; }

# Moved and closed, a border and a title, nothing else: flags functions | decorations, functions
# move | close, decorations border | title (no resize handles, no window-menu icon).
expected_motif_hints="_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0xa, 0x0, 0x0"

# try_frame WM ACTION...: under window manager WM ("none" for none) the window asks for
# $expected_motif_hints, and the manager then allows moving and closing but none of the ACTIONs.
try_frame() {
  local wm=$1 window hints actions action
  shift
  if [ "$wm" != none ]; then
    command -v "$wm" >/dev/null || { problem="$wm is not installed"; return; }
    xprop -root -remove _NET_SUPPORTING_WM_CHECK
    "$wm" >/dev/null 2>&1 &
    wm_pid=$!
    dummy_xorg_wait_until 20 wm_is_running || { problem="$wm did not start"; return; }
  fi
  "$app" >"$app_log" 2>&1 &
  app_pid=$!
  window=$(dummy_xorg_window "$app_pid") || { problem="no window appeared"; return; }
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
  [ "$hints" = "$expected_motif_hints" ] || { problem="the window asks for $hints"; return; }
  [ "$wm" != none ] || return
  dummy_xorg_wait_until 20 has_allowed_actions "$window" ||
    { problem="$wm set no allowed actions"; return; }
  actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
  echo "     $actions"
  for action in MOVE CLOSE; do
    grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" || problem="$problem $action not allowed;"
  done
  for action in "$@"; do
    grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" && problem="$problem $action allowed;"
  done
}

check_frame() {
  local name="frame under $1"
  problem=""
  try_frame "$@"
  stop_app
  stop_wm
  if [ -z "$problem" ]; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name: $problem"
    sed 's/^/    program: /' "$app_log"
    failed=$((failed + 1))
  fi
}

check_restore 1920x1080 button
check_restore 1920x1080 TERM
check_restore 1280x1024 INT
check_restore 1280x1024 HUP
check_restore 1600x900 button

check_frame none
# openbox offers its iconify button whatever a window asks; it still allows no resizing.
check_frame openbox RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT
check_frame xfwm4 RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT MINIMIZE

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
