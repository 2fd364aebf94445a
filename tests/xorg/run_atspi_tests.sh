#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_atspi_tests.sh HUMIDITY_LAB
# Runs atspi_lab.py against the program on throwaway dummy X servers, inside a private session
# bus whose AT-SPI registry is started on demand (at-spi2-core, python3-pyatspi, xdotool,
# x11-xkb-utils, openbox): at full size and on a 1366 x 768 screen the window is shrunk for,
# both under openbox, and on that small screen with no window manager at all, as a kiosk started
# straight from xinit, where no window is ever made active and the keys go to the window under
# the pointer.
set -u
. "$(dirname "$0")/dummy_xorg.sh"
trap dummy_xorg_stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }

failed=0
# run_case NAME LAYOUT WM [OPTION]
run_case() {
  local name=$1 layout=$2 wm=$3
  shift 3
  echo "== $name"
  if ! dummy_xorg_start "$layout"; then
    echo "FAIL: $name: no server"
    failed=$((failed + 1))
    return
  fi
  if [ -n "$wm" ] && ! dummy_xorg_start_wm "$wm"; then
    echo "FAIL: $name: $wm did not start"
    failed=$((failed + 1))
  # The session bus's own chatter (service activation, its file limit) is left out.
  elif ! dbus-run-session -- /usr/bin/python3 "$dummy_xorg_here/atspi_lab.py" "$@" "$app" \
    2> >(grep -v '^dbus-daemon\[' >&2); then
    failed=$((failed + 1))
  fi
  dummy_xorg_stop_wm
  dummy_xorg_stop
}

run_case "full size, openbox" "" openbox
run_case "1366 x 768, openbox" Small1366 openbox
run_case "1366 x 768, no window manager" Small1366 "" --no-window-manager
[ "$failed" -eq 0 ]
