#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check_closed_streams.sh HUMIDITY_LAB
# Started with standard input, output or error closed, as some launchers leave them, and with Qt
# writing many lines as it runs (its platform plugin's debug lines): the program still shows its
# window, its guardian still holds the switched mode, and SIGTERM ends it with status 0 and the
# mode back. A closed stream's number would otherwise go to the next socket the program opens,
# and Qt's lines into that socket.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }

app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  dummy_xorg_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
dummy_xorg_start || exit 1
output=$(xrandr --current | awk '/ connected primary / { print $1; exit }')
shown_size() { dummy_xorg_shown_size "$output"; }
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
switched() { [ "$(shown_size)" = 1600x900 ]; }
restored() { [ "$(shown_size)" = 1920x1080 ]; }

failed=0
fail() {
  echo "FAIL: $1: $2" >&2
  failed=$((failed + 1))
}

# run STREAMS NAME: the program started with STREAMS (in, out, err or all) closed, the others on
# /dev/null.
run() {
  local name=$2
  export QT_LOGGING_RULES='qt.qpa.*=true'
  case $1 in
    in) "$app" <&- >/dev/null 2>&1 & ;;
    out) "$app" </dev/null >&- 2>/dev/null & ;;
    err) "$app" </dev/null >/dev/null 2>&- & ;;
    all) "$app" <&- >&- 2>&- & ;;
  esac
  app_pid=$!
  unset QT_LOGGING_RULES
  if ! dummy_xorg_window "$app_pid" >/dev/null; then
    fail "$name" "no window appeared"
  else
    dummy_xorg_wait_until 10 switched || fail "$name" "the screen is at $(shown_size)"
    sleep 2  # Qt writes as the window is used and repainted
    ended && fail "$name" "the program ended by itself"
    [ "$(dummy_xorg_guardians | wc -l)" -eq 1 ] || fail "$name" "its guardian is gone"
    switched || fail "$name" "the screen went back to $(shown_size) while the program ran"
  fi
  kill -TERM "$app_pid" 2>/dev/null
  if dummy_xorg_wait_until 20 ended; then
    wait "$app_pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$name" "ended with status $status"
  else
    fail "$name" "did not end on SIGTERM"
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  app_pid=""
  dummy_xorg_wait_until 10 restored || fail "$name" "the screen stays at $(shown_size)"
  dummy_xorg_wait_until 5 dummy_xorg_no_guardian || fail "$name" "a guardian is left"
  echo "done: $name"
}

run in "standard input closed"
run out "standard output closed"
run err "standard error closed"
run all "all three closed"
[ "$failed" -eq 0 ] && echo "all four starts as expected"
exit $((failed > 0))
