#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_xorg_tests.sh HUMIDITY_LAB
# Runs the program on a throwaway dummy X server and ends it in every way there is: its own
# button, termination signals early and late, SIGKILL at rest, during a measurement and during
# the prompt, a crash, a lost X connection, a second start. After each ending the screen must be
# back in the configuration it had before the start (mode and refresh rate, position, rotation,
# screen size in pixels and millimetres) and no guardian process of this display may be left.
# Also checks that it asks window managers (openbox, xfwm4) for a frame with a close box only.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
. "$(dirname "$0")/window_positions.sh"

app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }

# Each start in a process group of its own, as from a terminal: a background start of a script
# would otherwise inherit SIGINT and SIGQUIT ignored.
set -m

app_pid=""
second_pid=""
app_log=""
second_log=""
cleanup() {
  stop_apps
  dummy_xorg_stop_wm
  rm -f "$app_log" "$second_log"
  dummy_xorg_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

dummy_xorg_start || exit 1
app_log=$(mktemp) && second_log=$(mktemp) || exit 1
output=$(xrandr --current | awk '/ connected primary / { print $1; exit }')
[ -n "$output" ] || { echo "no primary output on the dummy server" >&2; exit 1; }
xrandr --newmode 1920x1080_50 141.50 1920 2032 2232 2544 1080 1083 1088 1114 -hsync +vsync &&
  xrandr --addmode "$output" 1920x1080_50 || exit 1

configuration() { dummy_xorg_configuration "$output"; }
shown_size() { dummy_xorg_shown_size "$output"; }
shows() { [ "$(shown_size)" = "$1" ]; }
is_back() { [ "$(configuration)" = "$saved" ]; }
has_ended() { ! kill -0 "$1" 2>/dev/null; }


# The prompt's rectangle on the task page, in window-client coordinates.
prompt_area="636x27+296+32"

click() { xdotool mousemove --window "$window" $(window_position "$1") click 1; }
prompt_picture() { import -window "$window" -crop "$prompt_area" +repage ppm:- 2>/dev/null | md5sum; }
prompt_shown() { [ "$(prompt_picture)" != "$hidden_prompt" ]; }

stop_apps() {
  local pid
  for pid in "$app_pid" "$second_pid"; do
    [ -n "$pid" ] || continue
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  app_pid=""
  second_pid=""
}

# set_start NAME: puts the screen into one of the starting configurations.
set_start() {
  case $1 in
    60Hz) xrandr --output "$output" --mode 1920x1080 --fb 1920x1080 ;;
    50Hz) xrandr --output "$output" --mode 1920x1080_50 --fb 1920x1080 ;;
    wide-screen) xrandr --output "$output" --mode 1920x1080 --fb 2400x1350 ;;
    tall) xrandr --output "$output" --mode 1280x1024 --fb 1280x1024 ;;
    lab) xrandr --output "$output" --mode 1600x900 --fb 1600x900 ;;
  esac
}

start_app() {
  "$app" >"$app_log" 2>&1 &
  app_pid=$!
}

# Waits until the program shows its window in the lab's mode; sets window.
wait_for_window() {
  dummy_xorg_wait_until 20 shows 1600x900 ||
    { problem="shows $(shown_size) while running, not 1600x900"; return 1; }
  window=$(dummy_xorg_window "$app_pid") || { problem="no window appeared"; return 1; }
}

# Ends the program (and the second one, if any); records its exit status in status.
wait_for_end() {
  dummy_xorg_wait_until 20 has_ended "$app_pid" || {
    problem="the program did not end"
    described=$(dummy_xorg_describe "$app_pid")
    return 1
  }
  wait "$app_pid"
  status=$?
  app_pid=""
}

# try_ending ENDING: runs the program once and ends it that way; sets problem on a fault.
try_ending() {
  local ending=$1 delay
  status=""
  expected_status=""
  case $ending in
    TERM-at-*ms)
      delay=${ending#TERM-at-}
      delay=${delay%ms}
      start_app
      sleep "$(printf '0.%03d' "$delay")"
      kill -TERM "$app_pid"
      wait_for_end || return
      # Before the handlers are in place the signal ends the program at once.
      [ "$status" -eq 0 ] || [ "$status" -eq 143 ] || problem="ended with status $status"
      return
      ;;
  esac

  start_app
  wait_for_window || return
  case $ending in
    button) click Btn_close; expected_status=0 ;;
    TERM | INT | HUP) kill -s "$ending" "$app_pid"; expected_status=0 ;;
    QUIT | SEGV | USR1 | KILL) kill -s "$ending" "$app_pid" ;;
    KILL-process-group) kill -KILL -- "-$app_pid" ;;
    KILL-measuring)
      click Btn_exp1
      click Btn_izm
      # A measurement takes at least 0.75 s.
      sleep 0.3
      kill -KILL "$app_pid"
      ;;
    KILL-prompting)
      click Btn_exp1
      sleep 0.3
      hidden_prompt=$(prompt_picture)
      click Btn_izm
      dummy_xorg_wait_until 10 prompt_shown || { problem="the prompt never showed"; return; }
      kill -KILL "$app_pid"
      ;;
    lost-connection) xdotool windowkill "$window" ;;
    second-start)
      timeout 20 "$app" >"$second_log" 2>&1
      status=$?
      [ "$status" -eq 0 ] || { problem="the second start ended with status $status"; return; }
      [ "$(dummy_xorg_guardians | wc -l)" -le 1 ] || { problem="guardians left: $(dummy_xorg_guardians)"; return; }
      shows 1600x900 || { problem="the second start left $(shown_size) behind"; return; }
      click Btn_close
      expected_status=0
      ;;
    first-ends-first)
      "$app" >"$second_log" 2>&1 &
      second_pid=$!
      kill -TERM "$app_pid"
      wait_for_end || return
      [ "$status" -eq 0 ] || { problem="the first start ended with status $status"; return; }
      # The second start either handed over to the first one as it went or runs on its own.
      if ! dummy_xorg_wait_until 10 has_ended "$second_pid"; then
        app_pid=$second_pid
        second_pid=""
        wait_for_window || return
        click Btn_close
        expected_status=0
      else
        wait "$second_pid"
        second_pid=""
        return
      fi
      ;;
  esac
  wait_for_end || return
  if [ -n "$expected_status" ] && [ "$status" -ne "$expected_status" ]; then
    problem="ended with status $status"
  fi
}

passed=0
failed=0

# check START ENDING
check() {
  local name="start $1, end by $2"
  problem=""
  described=""
  set_start "$1"
  saved=$(configuration)
  try_ending "$2"
  if [ -z "$problem" ]; then
    # A guardian restores after the program has gone, so give it a moment.
    dummy_xorg_wait_until 5 is_back || problem="shows $(configuration) afterwards, not $saved"
  fi
  if [ -z "$problem" ]; then
    dummy_xorg_wait_until 5 dummy_xorg_no_guardian || problem="guardians left: $(dummy_xorg_guardians)"
  fi
  stop_apps
  if [ -z "$problem" ]; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name: $problem"
    [ -z "$described" ] || echo "$described"
    sed 's/^/    program: /' "$app_log" "$second_log"
    failed=$((failed + 1))
    kill -KILL $(dummy_xorg_guardians) 2>/dev/null
  fi
}

check 60Hz button
check 50Hz button
check wide-screen button
check lab button
check 60Hz TERM
check tall INT
check 50Hz HUP
check 60Hz TERM-at-0ms
check 50Hz TERM-at-20ms
check wide-screen TERM-at-50ms
check 60Hz TERM-at-100ms
check 50Hz KILL
check wide-screen KILL
check 60Hz KILL-measuring
check 50Hz KILL-prompting
check wide-screen KILL-process-group
check 60Hz QUIT
check wide-screen USR1
check 50Hz SEGV
check wide-screen lost-connection
check 60Hz second-start
check 50Hz first-ends-first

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
    dummy_xorg_start_wm "$wm" || { problem="$wm did not start"; return; }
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
  stop_apps
  dummy_xorg_stop_wm
  if [ -z "$problem" ]; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name: $problem"
    sed 's/^/    program: /' "$app_log"
    failed=$((failed + 1))
  fi
}

check_frame none
# openbox offers its iconify button whatever a window asks; it still allows no resizing.
check_frame openbox RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT
check_frame xfwm4 RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT MINIMIZE

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
