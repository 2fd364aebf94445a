#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check_window_identity.sh HUMIDITY_LAB
# On a throwaway dummy X server: the window's class is the one the menu entry's StartupWMClass
# names, and it offers the painted icon in every installed size.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  dummy_xorg_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

dummy_xorg_start || exit 1
"$app" &
app_pid=$!
window=$(dummy_xorg_window "$app_pid") || { echo "FAIL: no window appeared" >&2; exit 1; }
failed=0
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "humidity-lab", "humidity-lab"' ] ||
  { echo "FAIL: $class" >&2; failed=1; }
# -len: xprop shortens long properties, and the 256-pixel icon alone holds 65536 values.
icon_sizes() {
  xprop -len 1000000 -id "$window" _NET_WM_ICON |
    grep -a -o 'Icon ([0-9]* x [0-9]*)' | sed 's/Icon (\([0-9]*\) x \1)/\1/' | sort -n | tr '\n' ' '
}
# The icon comes once the first frame is on the screen.
has_icon() { [ -n "$(icon_sizes)" ]; }
dummy_xorg_wait_until 10 has_icon
sizes=$(icon_sizes)
[ "$sizes" = "16 22 24 32 48 64 128 256 " ] ||
  { echo "FAIL: window icon sizes \"$sizes\"" >&2; failed=1; }
kill -TERM "$app_pid"
wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "FAIL: the program ended with status $status" >&2; failed=1; }
[ "$failed" -eq 0 ] && echo "window class and icon as expected"
exit "$failed"
