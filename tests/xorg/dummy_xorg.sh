# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that need a throwaway X server; bash only.
#
# dummy_xorg_start [LAYOUT [SERVER-OPTION...]] starts a monitorless Xorg (dummy video driver,
# tests/xorg/dummy.conf, its default layout or the one named, "" for the default) on the first
# free display from :40 up and points DISPLAY and XAUTHORITY at it; dummy_xorg_stop stops it and removes its files. Call dummy_xorg_start in
# the script's own shell, not in $(...), and call dummy_xorg_stop from an EXIT trap.
#
# Also helpers for driving a program on that server: dummy_xorg_wait_until, dummy_xorg_window.
#
# Sourcing this file drops DISPLAY at once, so that no command of the sourcing script can ever
# reach the desktop of whoever runs it, and makes Qt programs use X11 on the dummy server.

dummy_xorg_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

unset DISPLAY WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11 QT_QPA_PLATFORM=xcb

DUMMY_XORG_CONFIG="$dummy_xorg_here/dummy.conf"
DUMMY_XORG_DRIVER=/usr/lib/xorg/modules/drivers/dummy_drv.so
dummy_xorg_pid=""
dummy_xorg_dir=""

dummy_xorg_start() {
  local layout=()
  [ -n "${1:-}" ] && layout=(-layout "$1")
  [ $# -gt 0 ] && shift
  if ! command -v Xorg >/dev/null || [ ! -e "$DUMMY_XORG_DRIVER" ]; then
    echo "dummy_xorg: needs Xorg and its dummy driver" \
      "(Debian: xserver-xorg-core xserver-xorg-video-dummy)" >&2
    return 1
  fi
  dummy_xorg_dir=$(mktemp -d "${TMPDIR:-/tmp}/dummy-xorg.XXXXXX") || return 1
  # Xorg reads this empty folder instead of the machine's own xorg.conf.d.
  mkdir "$dummy_xorg_dir/conf.d" && : >"$dummy_xorg_dir/conf.d/00-nothing.conf"
  local auth="$dummy_xorg_dir/Xauthority" cookie number
  cookie=$(mcookie) || return 1
  for number in $(seq 40 99); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
    : >"$auth"
    xauth -q -f "$auth" add ":$number" . "$cookie" || return 1
    # -sharevts: as root, Xorg would otherwise claim and switch to a virtual terminal.
    Xorg ":$number" -config "$DUMMY_XORG_CONFIG" -configdir "$dummy_xorg_dir/conf.d" "${layout[@]}" "$@" \
      -auth "$auth" -noreset -nolisten tcp -sharevts -novtswitch \
      -logfile "$dummy_xorg_dir/Xorg.log" </dev/null >"$dummy_xorg_dir/Xorg.out" 2>&1 &
    dummy_xorg_pid=$!
    if dummy_xorg_wait_ready "$number" "$auth"; then
      export DISPLAY=":$number" XAUTHORITY="$auth" DUMMY_XORG_DISPLAY=":$number"
      # Qt wants one for its programs; keep theirs apart from the session's.
      mkdir -m 700 "$dummy_xorg_dir/runtime" && export XDG_RUNTIME_DIR="$dummy_xorg_dir/runtime"
      return 0
    fi
    # Most likely another server took this number meanwhile: try the next one.
    dummy_xorg_stop_server
  done
  echo "dummy_xorg: no server came up; the last one said:" >&2
  tail -n 20 "$dummy_xorg_dir/Xorg.log" >&2 2>/dev/null
  return 1
}

# Ready when our own process holds the display's lock and answers a query; its extensions, RandR
# among them, are all set up by then.
dummy_xorg_wait_ready() {
  local number=$1 auth=$2 tries
  for tries in $(seq 100); do
    kill -0 "$dummy_xorg_pid" 2>/dev/null || return 1
    if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$number-lock")" = "$dummy_xorg_pid" ] &&
      XAUTHORITY="$auth" xdpyinfo -display ":$number" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

dummy_xorg_stop_server() {
  [ -n "$dummy_xorg_pid" ] || return 0
  kill -TERM "$dummy_xorg_pid" 2>/dev/null
  local tries
  for tries in $(seq 50); do
    kill -0 "$dummy_xorg_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$dummy_xorg_pid" 2>/dev/null
  wait "$dummy_xorg_pid" 2>/dev/null
  dummy_xorg_pid=""
}

dummy_xorg_stop() {
  dummy_xorg_stop_server
  [ -n "$dummy_xorg_dir" ] && rm -rf "$dummy_xorg_dir"
  dummy_xorg_dir=""
}

# dummy_xorg_wait_until SECONDS COMMAND...: true as soon as the command succeeds.
dummy_xorg_wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# dummy_xorg_start_wm WM: starts window manager WM on the server and waits until it manages
# the screen; false if it does not. dummy_xorg_stop_wm stops it: a manager still starting up may
# not heed TERM yet, so it gets 5 s before KILL.
# xfwm4 reads its settings over the session bus and does not start without one: a manager
# started where there is none gets a private bus of its own, ended with it.
dummy_xorg_wm_pid=""
dummy_xorg_wm_bus_pid=""
dummy_xorg_wm_is_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
dummy_xorg_wm_has_ended() { ! kill -0 "$dummy_xorg_wm_pid" 2>/dev/null; }
dummy_xorg_start_wm() {
  command -v "$1" >/dev/null || return 1
  xprop -root -remove _NET_SUPPORTING_WM_CHECK
  local bus="${DBUS_SESSION_BUS_ADDRESS:-}" started
  if [ -z "$bus" ] && command -v dbus-daemon >/dev/null; then
    started=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null) &&
      bus=$(echo "$started" | sed -n 1p) && dummy_xorg_wm_bus_pid=$(echo "$started" | sed -n 2p)
  fi
  DBUS_SESSION_BUS_ADDRESS="$bus" "$1" >/dev/null 2>&1 &
  dummy_xorg_wm_pid=$!
  dummy_xorg_wait_until 20 dummy_xorg_wm_is_running
}
dummy_xorg_stop_wm() {
  if [ -n "$dummy_xorg_wm_pid" ]; then
    kill -TERM "$dummy_xorg_wm_pid" 2>/dev/null
    dummy_xorg_wait_until 5 dummy_xorg_wm_has_ended || kill -KILL "$dummy_xorg_wm_pid" 2>/dev/null
    wait "$dummy_xorg_wm_pid" 2>/dev/null
    dummy_xorg_wm_pid=""
  fi
  [ -n "$dummy_xorg_wm_bus_pid" ] && kill -TERM "$dummy_xorg_wm_bus_pid" 2>/dev/null
  dummy_xorg_wm_bus_pid=""
}

# dummy_xorg_guardians: the pids of the screen-mode guardians working for this display, under any
# of its spellings (:N, unix:N, :0N, :N.0...).
dummy_xorg_guardians() {
  local pid number=${DUMMY_XORG_DISPLAY#:}
  for pid in $(pgrep -x humidity-guard); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" |
      grep -qE "^DISPLAY=(unix)?:0*$number(\.[0-9]+)?\$" && echo "$pid"
  done
}
dummy_xorg_no_guardian() { [ -z "$(dummy_xorg_guardians)" ]; }

# dummy_xorg_window PID: prints the id of the process's first visible window, waiting for it.
dummy_xorg_window() {
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n 1)
  [ -n "$window" ] && echo "$window"
}

# dummy_xorg_configuration OUTPUT: everything of the screen's configuration that the program
# changes or must give back, in one line: the screen's size in pixels and millimetres, and the
# output's geometry, mode, mode id, refresh rate and rotation.
dummy_xorg_configuration() {
  local millimetres
  millimetres=$(xdpyinfo | awk '/dimensions:/ { print $4; exit }' | tr -d '(')
  xrandr --current --verbose | awk -v output="$1" -v mm="$millimetres" '
    /^Screen 0:/ && match($0, /current [0-9]+ x [0-9]+/) {
      screen = substr($0, RSTART + 8, RLENGTH - 8); gsub(/ /, "", screen)
    }
    $1 == output { geometry = $4; id = $5; rotation = $6 }
    /\*current/ { mode = $1; current = 1; next }
    current && /v: height/ { refresh = $NF; current = 0 }
    END { print "screen " screen " (" mm " mm), " output " " geometry " " mode " " id " " refresh " " rotation }'
}

# dummy_xorg_shown_size OUTPUT: "WxH" when the screen and the output agree, both sizes otherwise.
dummy_xorg_shown_size() {
  xrandr --current | awk -v output="$1" '
    /^Screen 0:/ && match($0, /current [0-9]+ x [0-9]+/) {
      split(substr($0, RSTART + 8, RLENGTH - 8), sides, " x "); screen = sides[1] "x" sides[2]
    }
    $1 == output {
      for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, geometry, "+"); crtc = geometry[1] }
    }
    END { print (screen == crtc ? screen : "screen " screen ", output " crtc) }'
}

# dummy_xorg_describe PID: what the process's signals are (pending, blocked, ignored, caught),
# what each of its threads waits in, and its children's; with gdb, the stacks too.
dummy_xorg_describe() {
  local pid=$1 task child
  [ -d "/proc/$pid" ] || { echo "    $pid has ended"; return; }
  echo "    $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-120)"
  echo "      signals: $(grep -E '^(SigPnd|ShdPnd|SigBlk|SigIgn|SigCgt):' "/proc/$pid/status" 2>/dev/null |
    tr -d '\t' | paste -sd ' ' -)"
  for task in "/proc/$pid"/task/*; do
    echo "      $(cat "$task/comm" 2>/dev/null): $(sed 's/^.*) //' "$task/stat" 2>/dev/null | cut -d' ' -f1)" \
      "in $(cat "$task/wchan" 2>/dev/null), system call $(cut -d' ' -f1 "$task/syscall" 2>/dev/null)," \
      "blocking $(sed -n 's/^SigBlk:\t//p' "$task/status" 2>/dev/null)"
  done
  if command -v gdb >/dev/null; then
    timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 30" 2>/dev/null |
      grep -E '^(Thread|#)' | sed 's/^/      /'
  fi
  for child in $(pgrep -P "$pid"); do dummy_xorg_describe "$child"; done
}
