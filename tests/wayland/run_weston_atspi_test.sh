#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_weston_atspi_test.sh HUMIDITY_LAB
# Runs atspi_weston.py: the program as a native Wayland client of a headless Weston, read through
# a private session bus with the AT-SPI registry (weston, qt6-wayland, dbus-daemon, at-spi2-core,
# python3-pyatspi).
set -u
app=${1:-}
[ -x "$app" ] || { echo "usage: $0 HUMIDITY_LAB" >&2; exit 2; }
command -v weston >/dev/null || { echo "needs weston (Debian: weston)" >&2; exit 1; }

weston_pid=""
runtime=""
cleanup() {
  [ -n "$weston_pid" ] && kill -TERM "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  [ -n "$runtime" ] && rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Nothing of this test may reach the session of whoever runs it.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
runtime=$(mktemp -d "${TMPDIR:-/tmp}/weston-atspi.XXXXXX") || exit 1
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime XDG_SESSION_TYPE=wayland
socket=humidity-lab-atspi

weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
  >"$runtime/weston.log" 2>&1 </dev/null &
weston_pid=$!
for _ in $(seq 200); do
  [ -S "$runtime/$socket" ] && break
  sleep 0.1
done
[ -S "$runtime/$socket" ] || { echo "FAIL: weston did not start"; cat "$runtime/weston.log"; exit 1; }

QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket \
  dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/atspi_weston.py" "$app" \
  2> >(grep -v "^dbus-daemon\[" >&2)
