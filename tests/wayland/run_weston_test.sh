#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_weston_test.sh HUMIDITY_LAB DESKTOP_ENTRY_NAME
# The program as a native Wayland client of a headless Weston (1024 x 640, smaller than the
# window): it starts, names itself after its desktop entry, shows its window whole with the title
# bar Qt draws for it, leaves room for a panel (a Wayland client cannot tell what the desktop's
# panels take; GNOME's top bar is 32 pixels), and ends cleanly on SIGTERM. One window per session:
# on a private session bus a second start is shown the running window and ends with no window of
# its own, and another local user (when this runs as root) cannot even reach the bus; without a
# bus the program runs and says so in one line. Needs the packages weston, qt6-wayland and
# dbus-daemon.
set -u
app=${1:-}
entry=${2:-}
[ -x "$app" ] && [ -n "$entry" ] || { echo "usage: $0 HUMIDITY_LAB DESKTOP_ENTRY_NAME" >&2; exit 2; }
app_id=${entry%.desktop}

command -v weston >/dev/null || { echo "needs weston (Debian: weston)" >&2; exit 1; }

weston_pid=""
app_pid=""
bus_pid=""
runtime=""
intruder=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill -TERM "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill -TERM "$bus_pid" 2>/dev/null
  [ -n "$intruder" ] && userdel "$intruder" 2>/dev/null
  [ -n "$runtime" ] && rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Nothing of this test may reach the session of whoever runs it.
unset DISPLAY WAYLAND_DISPLAY
runtime=$(mktemp -d "${TMPDIR:-/tmp}/weston-test.XXXXXX") || exit 1
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime XDG_SESSION_TYPE=wayland
socket=humidity-lab-test

wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
  >"$runtime/weston.log" 2>&1 </dev/null &
weston_pid=$!
wait_until 20 test -S "$runtime/$socket" ||
  { echo "FAIL: weston did not start"; cat "$runtime/weston.log"; exit 1; }

command -v dbus-daemon >/dev/null || { echo "needs dbus-daemon (Debian: dbus-daemon)" >&2; exit 1; }
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "FAIL: no bus"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
bus_pid=${bus##*$'\n'}

passed=0
failed=0
check() {
  local name=$1
  shift
  if "$@"; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name"
    failed=$((failed + 1))
  fi
}

# Before the program runs: another local user cannot reach the session bus to take its name.
if [ "$(id -u)" -eq 0 ] &&
  intruder=hlab-other-$$ && useradd --system --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$intruder" 2>/dev/null; then
  cannot_take_name() {
    ! setpriv --reuid="$(id -u "$intruder")" --regid="$(id -g "$intruder")" --clear-groups -- \
      dbus-send --bus="$DBUS_SESSION_BUS_ADDRESS" --print-reply --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.RequestName \
      string:org.humiditylab.HumidityLab uint32:4 >/dev/null 2>&1
  }
  check "another user cannot take the program's name on the session bus" cannot_take_name
else
  intruder=""
  echo "SKIP: another local user (needs root, to create a throwaway user)"
fi

log=$runtime/program.log
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=1 "$app" 2>"$log" &
app_pid=$!

named() { grep -qF "xdg_toplevel@" "$log" && grep -q "set_app_id(\"$app_id\")" "$log"; }
# A buffer attached and committed to the toplevel's surface: the window is on the screen.
shown() { grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$log" && grep -q 'wl_surface@[0-9]*\.commit()' "$log"; }
output_size() { sed -n 's/.*wl_output@[0-9]*\.mode([0-9]*, \([0-9]*\), \([0-9]*\),.*/\1 \2/p' "$log" | head -n 1; }
# The last geometry the window gave for itself, decorations included.
window_size() {
  sed -n 's/.*xdg_surface@[0-9]*\.set_window_geometry([0-9-]*, [0-9-]*, \([0-9]*\), \([0-9]*\)).*/\1 \2/p' "$log" |
    tail -n 1
}
whole() {
  local ow oh ww wh
  read -r ow oh <<<"$(output_size)"
  read -r ww wh <<<"$(window_size)"
  echo "     output ${ow:-?} x ${oh:-?}, window ${ww:-?} x ${wh:-?}"
  [ -n "${ww:-}" ] && [ -n "${ow:-}" ] && [ "$ww" -le "$ow" ] && [ "$wh" -le "$oh" ]
}
room_for_a_panel() {
  local ow oh ww wh
  read -r ow oh <<<"$(output_size)"
  read -r ww wh <<<"$(window_size)"
  [ -n "${wh:-}" ] && [ -n "${oh:-}" ] && [ $((oh - wh)) -ge 32 ]
}
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# A start beside the running one: status 0, and no window of its own.
second_log=$runtime/second.log
handed_over() {
  QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=1 timeout 20 "$app" 2>"$second_log"
  local status=$?
  echo "     second start: status $status, $(grep -c 'get_toplevel' "$second_log") toplevels"
  [ "$status" -eq 0 ] && ! grep -q 'get_toplevel' "$second_log" && ! grep -q '^humidity-lab:' "$second_log"
}

check "starts and names itself $app_id" wait_until 20 named
check "shows its window" wait_until 20 shown
sleep 0.5
check "the window is whole on the output" whole
check "the window leaves room for a panel" room_for_a_panel
check "a second start is shown the running window and ends" handed_over
kill -TERM "$app_pid"
if wait_until 20 ended; then
  wait "$app_pid"
  status=$?
  app_pid=""
  check "ends with status 0 on SIGTERM" test "$status" -eq 0
else
  check "ends on SIGTERM" false
fi

# Without a bus there is no name to hold: it runs all the same, and says so in one line.
alone_log=$runtime/alone.log
DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/no-bus QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket \
  WAYLAND_DEBUG=1 "$app" 2>"$alone_log" &
app_pid=$!
alone_shown() { grep -q 'get_toplevel' "$alone_log"; }
said_once() {
  [ "$(grep -c '^humidity-lab:' "$alone_log")" -eq 1 ] &&
    grep -qx 'humidity-lab: no session bus, so a second start may open a second window' "$alone_log"
}
check "without a session bus it runs" wait_until 20 alone_shown
check "without a session bus it says so in one line" said_once
kill -TERM "$app_pid"
wait_until 20 ended && wait "$app_pid"
app_pid=""

if [ "$failed" -ne 0 ]; then
  grep -v '^\[' "$log" | sed 's/^/    program: /' | head -n 40
  grep -v '^\[' "$second_log" "$alone_log" 2>/dev/null | sed 's/^/    other start: /' | head -n 20
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
