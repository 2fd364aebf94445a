#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check_refused_display.sh HUMIDITY_LAB
# A live X server that refuses the program (no cookie): status 1 and one line on stderr that says
# which display and why, instead of the X library's own lines and Qt's abort.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }
trap dummy_xorg_stop EXIT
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
exit "$failed"
