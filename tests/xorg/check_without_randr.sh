#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check_without_randr.sh HUMIDITY_LAB GUARDIAN_HELPER
# On an X server without the RandR extension the program runs in the mode it finds, is still the
# only one on the server (its guardian, the helper program beside it, holds the token, with
# nothing to restore), and ends cleanly on SIGTERM (in a sanitizer build: with no leak report),
# its guardian with it.
set -u
. "$(dirname "$0")/dummy_xorg.sh"

app=${1:-}
helper=${2:-}
[ -x "$app" ] && [ -x "$helper" ] || { echo "usage: $0 HUMIDITY_LAB GUARDIAN_HELPER" >&2; exit 2; }

app_pid=""
app_log=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$app_log" ] && rm -f "$app_log"
  dummy_xorg_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

dummy_xorg_start "" -extension RANDR || exit 1
app_log=$(mktemp) || exit 1

failed=0
check() {
  local name=$1
  shift
  if "$@"; then
    echo "PASS: $name"
  else
    echo "FAIL: $name"
    failed=$((failed + 1))
  fi
}

ended() { ! kill -0 "$app_pid" 2>/dev/null; }
no_randr() { ! xdpyinfo -queryExtensions | grep -q RANDR; }
shown() { dummy_xorg_window "$app_pid" >/dev/null; }

check "the server has no RandR" no_randr
# With no standard input, as some launchers leave it.
"$app" >"$app_log" 2>&1 <&- &
app_pid=$!
check "shows its window" shown
# Its own helper program from beside it, not a copy of the program that stands in without one.
helper_program() {
  local guardian expected
  guardian=$(dummy_xorg_guardians)
  expected=$(readlink -f "$helper") &&
    [ "$(readlink -f "/proc/$guardian/exe")" = "$expected" ]
}
check "its guardian is the helper program that lies beside it" helper_program
handed_over() { timeout 20 "$app" >/dev/null 2>&1 && [ "$(dummy_xorg_guardians | wc -l)" -eq 1 ]; }
check "a second start is shown the running window and ends" handed_over
kill -TERM "$app_pid"
if dummy_xorg_wait_until 20 ended; then
  wait "$app_pid"
  status=$?
  app_pid=""
  check "ends with status 0 on SIGTERM" test "$status" -eq 0
  check "no guardian is left" dummy_xorg_wait_until 5 dummy_xorg_no_guardian
else
  check "ends on SIGTERM" false
fi

[ "$failed" -eq 0 ] || sed 's/^/    program: /' "$app_log" | head -n 40
echo "$((5 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
