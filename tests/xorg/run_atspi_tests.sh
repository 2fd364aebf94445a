#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_atspi_tests.sh HUMIDITY_LAB
# Runs atspi_lab.py against the program on a throwaway dummy X server, inside a private session
# bus whose AT-SPI registry is started on demand (at-spi2-core, python3-pyatspi, xdotool,
# x11-xkb-utils).
set -u
. "$(dirname "$0")/dummy_xorg.sh"
trap dummy_xorg_stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }
dummy_xorg_start || exit 1
# The session bus's own chatter (service activation, its file limit) is left out.
dbus-run-session -- /usr/bin/python3 "$dummy_xorg_here/atspi_lab.py" "$app" \
  2> >(grep -v '^dbus-daemon\[' >&2)
