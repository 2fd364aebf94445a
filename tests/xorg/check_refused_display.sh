#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check_refused_display.sh HUMIDITY_LAB
# A live X server that refuses the program (no cookie): status 1 and one line on stderr that says
# which display and why, instead of the X library's own lines and Qt's abort. The same server
# taking the program: what Qt writes while its window system starts, which the program holds back
# until it knows whether to say why the display failed it, still reaches stderr, and so does the
# warning Qt aborts after with QT_FATAL_WARNINGS.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }
app_pid=""
said=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  [ -n "$said" ] && rm -f "$said"
  dummy_xorg_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
dummy_xorg_start || exit 1

errors=$(XAUTHORITY=/dev/null timeout 20 "$app" 2>&1 >/dev/null)
status=$?
failed=0
[ "$status" -eq 1 ] || { echo "FAIL: status $status" >&2; failed=1; }
[ "$(printf '%s\n' "$errors" | wc -l)" -eq 1 ] || { echo "FAIL: more than one line" >&2; failed=1; }
case $errors in
  "humidity-lab: cannot open the X display \"$DISPLAY\" (the server says: Authorization required"*"); the program needs a graphical session"*) ;;
  *) echo "FAIL: unexpected message" >&2; failed=1 ;;
esac
printf '%s\n' "$errors"

# Qt names the platform plugin it loads as it starts the window system.
said=$(mktemp "${TMPDIR:-/tmp}/display-messages.XXXXXX")
QT_DEBUG_PLUGINS=1 "$app" 2>"$said" >/dev/null &
app_pid=$!
if dummy_xorg_window "$app_pid" >/dev/null; then
  grep -q 'libqxcb\.so" loaded library' "$said" ||
    { echo "FAIL: what Qt said as the window system started did not get out" >&2; failed=1; }
else
  echo "FAIL: no window appeared" >&2
  failed=1
fi
kill -TERM "$app_pid" 2>/dev/null
wait "$app_pid"
app_pid=""

# Qt warns of a missing runtime folder as its window system starts; told to, it aborts there.
errors=$(QT_FATAL_WARNINGS=1 XDG_RUNTIME_DIR= timeout 20 "$app" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 134 ] || { echo "FAIL: status $status after a fatal warning" >&2; failed=1; }
case $errors in
  *"QStandardPaths: XDG_RUNTIME_DIR not set"*) ;;
  *) echo "FAIL: the warning Qt aborted after did not get out: $errors" >&2; failed=1 ;;
esac
exit "$failed"
