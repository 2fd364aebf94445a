#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run_single_instance_tests.sh HUMIDITY_LAB TOKEN_PROBE GUARDIAN_HELPER
# One program per X server, on a throwaway dummy server. A second start, however it spells the
# display and whatever lies on disk where the program once kept a lock, is shown the running
# window and ends with status 0 without touching the screen mode: one window, one switch.
# Another local user can neither keep the program from starting nor answer for it. A start while
# a killed program's guardian is still restoring waits for the mode to be back; one whose running
# copy lost its guardian gives up without switching. A display named in 300 bytes is restored
# after SIGKILL, and a flood of silent peers makes nothing spin or crash. After each row the
# screen is exactly as before it and no guardian of this display is left; at the end the server
# goes and every process of the program with it.
#
# Run as root, the program runs as a throwaway user, so that a read-only folder binds it, and a
# second throwaway user plays the other local user; as anyone else that row is skipped.
set -u
here=$(dirname "$0")
. "$here/dummy_xorg.sh"
. "$here/window_positions.sh"

app=${1:-}
probe=${2:-}
helper=${3:-}
[ -x "$app" ] && [ -x "$probe" ] && [ -x "$helper" ] ||
  { echo "usage: $0 HUMIDITY_LAB TOKEN_PROBE GUARDIAN_HELPER" >&2; exit 2; }
# Rows start the program from folders of their own.
app=$(realpath "$app") && probe=$(realpath "$probe") && helper=$(realpath "$helper") || exit 2
# Each start in a process group of its own, as from a terminal.
set -m

started=()
second_running=""
users=()
scratch=""
cleanup() {
  stop_started
  local user pid
  for user in "${users[@]}"; do
    # Whatever still runs as a user made for this run was started by it.
    for pid in $(pgrep -u "$user"); do kill -KILL "$pid"; done
    dummy_xorg_wait_until 5 sh -c "! pgrep -u '$user' >/dev/null"
    userdel "$user" || echo "could not remove the user $user" >&2
    rm -rf "/tmp/runtime-$user"
  done
  [ -n "$scratch" ] && rm -rf "$scratch"
  dummy_xorg_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

dummy_xorg_start || exit 1
number=${DISPLAY#:}
output=$(xrandr --current | awk '/ connected primary / { print $1; exit }')
[ -n "$output" ] || { echo "no primary output on the dummy server" >&2; exit 1; }
# 50 Hz: a restore by size alone would not give it back.
xrandr --newmode 1920x1080_50 141.50 1920 2032 2232 2544 1080 1083 1088 1114 -hsync +vsync &&
  xrandr --addmode "$output" 1920x1080_50 || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/single-instance.XXXXXX") && chmod 755 "$scratch" || exit 1
first_log=$scratch/first.log
second_log=$scratch/second.log
: >"$first_log" && : >"$second_log" || exit 1

# make_user NAME: a throwaway system user, named in made.
make_user() {
  made="hlab-$1-$$"
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$made" \
    2>/dev/null || return 1
  users+=("$made")
}
# as USER: the command to run what follows as USER, with the environment kept.
as() { echo setpriv --reuid="$(id -u "$1")" --regid="$(id -g "$1")" --clear-groups --; }

# Who runs the program, with what: a user of its own when this runs as root.
user=$(id -un)
intruder=""
as_user=()
if [ "$(id -u)" -eq 0 ] && make_user pupil; then
  user=$made
  read -ra as_user <<<"$(as "$user")"
  make_user other && intruder=$made
  # The build may lie in a folder only root may enter (a checkout in a mktemp -d): the users run
  # copies from the scratch folder, the helper program where the program looks for it.
  mkdir -m 755 "$scratch/bin" && install -m 755 "$app" "$probe" "$scratch/bin" &&
    install -D -m 755 "$helper" "$scratch/libexec/humidity-lab/guardian" || exit 1
  app=$scratch/bin/$(basename "$app") && probe=$scratch/bin/$(basename "$probe")
  # And the leak checker's suppressions, which a sanitizer build reads at every start.
  if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]+) ]]; then
    install -m 644 "${BASH_REMATCH[1]}" "$scratch/bin/lsan.supp" || exit 1
    LSAN_OPTIONS=${LSAN_OPTIONS/"${BASH_REMATCH[1]}"/$scratch/bin/lsan.supp}
  fi
fi
user_home=$scratch/home
user_runtime=$scratch/runtime
user_auth=$scratch/Xauthority
mkdir -p "$user_home" && mkdir -m 700 "$user_runtime" && cp "$XAUTHORITY" "$user_auth" &&
  chown "$user" "$user_home" "$user_runtime" "$user_auth" || exit 1
uid=$(id -u "$user")
# Where the program kept its lock before: the runtime folder, or else the folder it started in.
old_lock=humidity-lab-$uid-xcb-:$number.lock

configuration() { dummy_xorg_configuration "$output"; }
shown_size() { dummy_xorg_shown_size "$output"; }
shows() { [ "$(shown_size)" = "$1" ]; }
is_back() { [ "$(configuration)" = "$saved" ]; }
has_ended() { ! kill -0 "$1" 2>/dev/null; }
windows() { xdotool search --onlyvisible --classname humidity-lab 2>/dev/null | wc -l; }
one_guardian() { [ "$(dummy_xorg_guardians | wc -l)" -eq 1 ]; }
# Processor time of PID in clock ticks (user and system).
ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# idle PID: it used under 5 % of a processor over 2 s.
idle() {
  local before
  before=$(ticks "$1")
  sleep 2
  [ $(($(ticks "$1") - before)) -lt 10 ] || { problem="$2 used $(($(ticks "$1") - before)) ticks in 2 s"; return 1; }
}

stop_started() {
  local pid
  for pid in "${started[@]}" $second_running; do
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  started=()
  second_running=""
}

# What the program starts with in a row; rows change them.
start_dir=$scratch
start_runtime=$user_runtime
start_prefix=()
program_command() {
  command=("${start_prefix[@]}" "${as_user[@]}" env -u XDG_RUNTIME_DIR DISPLAY="$1" XAUTHORITY="$user_auth"
    HOME="$user_home")
  [ -n "$start_runtime" ] && command+=(XDG_RUNTIME_DIR="$start_runtime")
  command+=("$app")
}
# start DISPLAY LOG: in the background; sets pid.
start() {
  program_command "$1"
  (cd "$start_dir" && exec "${command[@]}") >"$2" 2>&1 &
  pid=$!
  started+=("$pid")
}
start_first() {
  start "$1" "$first_log"
  first=$pid
}
wait_for_window() {
  dummy_xorg_wait_until 20 shows 1600x900 ||
    { problem="shows $(shown_size) while running, not 1600x900"; return 1; }
  window=$(dummy_xorg_window "$1") || { problem="no window appeared"; return 1; }
}
# second_start DISPLAY: waits for it, at most 20 s; sets second_status (124 if it was stopped).
second_start() {
  program_command "$1"
  (cd "$start_dir" && exec "${command[@]}") >"$second_log" 2>&1 &
  second_running=$!
  local stopped=false
  if ! dummy_xorg_wait_until 20 has_ended "$second_running"; then
    # Where a stuck start waits is all a rare hang leaves to go on; the first, if the row fails.
    echo "    the second start still runs after 20 s:"
    dummy_xorg_describe "$second_running"
    # One that caught TERM for its window but is stuck before its event loop never acts on it.
    kill -TERM "$second_running"
    dummy_xorg_wait_until 5 has_ended "$second_running" || kill -KILL "$second_running"
    stopped=true
  fi
  wait "$second_running"
  second_status=$?
  second_running=""
  if $stopped; then second_status=124; fi
}

# close PID: the button "выход" of the window, then status 0.
close() {
  xdotool mousemove --window "$window" $(window_position Btn_close) click 1
  dummy_xorg_wait_until 20 has_ended "$1" || { problem="the program did not end"; return 1; }
  wait "$1"
  local status=$?
  [ "$status" -eq 0 ] || { problem="the program ended with status $status"; return 1; }
}
# The second start was shown the first one's window and left no window, switch or guardian.
handed_over() {
  [ "$second_status" -eq 0 ] || { problem="the second start ended with status $second_status"; return 1; }
  ! grep -q "humidity-lab:" "$second_log" || { problem="the second start said $(cat "$second_log")"; return 1; }
  [ "$(windows)" -eq 1 ] || { problem="$(windows) windows"; return 1; }
  shows 1600x900 || { problem="the second start left $(shown_size)"; return 1; }
  dummy_xorg_wait_until 5 one_guardian || { problem="guardians: $(dummy_xorg_guardians)"; return 1; }
}

# two_starts FIRST SECOND: the program on display FIRST, then a second start on SECOND.
two_starts() {
  start_first "$1"
  wait_for_window "$first" || return
  second_start "$2"
  handed_over || return
  close "$first"
}

# planted KIND: something where the program's lock once lay, then two starts. A folder with
# the wrong permissions Qt would not use at all: a read-only one is a read-only mount, made in
# a mount namespace of the program's own.
planted() {
  rm -rf "${user_runtime:?}/$old_lock"
  case $1 in
    dangling-symlink) ln -s /nonexistent/humidity-lab "$user_runtime/$old_lock" ;;
    directory) mkdir "$user_runtime/$old_lock" ;;
    read-only-mount)
      # shellcheck disable=SC2016
      start_prefix=(unshare --mount --propagation private
        sh -c 'mount --bind -o ro "$0" "$0" && exec "$@"' "$user_runtime")
      ;;
  esac || { problem="could not plant a $1"; return; }
  two_starts ":$number" ":$number"
  start_prefix=()
  rm -rf "${user_runtime:?}/$old_lock"
}

# Another local user plants the runtime folder Qt falls back on, and in the shared folder the
# program starts from a held lock and a socket that answers "shown"; it cannot reach the X server.
planter='
import fcntl, os, socket, sys
base = os.path.join(sys.argv[1], sys.argv[2])
lock = open(base + ".lock", "w")
fcntl.flock(lock, fcntl.LOCK_EX)
server = socket.socket(socket.AF_UNIX)
server.bind(base + ".socket")
os.chmod(base + ".socket", 0o777)
server.listen(50)
print("ready", flush=True)
while True:
    caller, _ = server.accept()
    caller.recv(16)
    caller.sendall(b"shown\n")
    caller.close()
'
other_user() {
  local shared=$scratch/shared fallback=/tmp/runtime-$user ready=$scratch/planter.out other
  read -ra other <<<"$(as "$intruder")"
  mkdir -m 1777 "$shared" || { problem="no shared folder"; return; }
  "${other[@]}" mkdir -m 700 "$fallback" || { problem="$fallback could not be planted"; return; }
  "${other[@]}" /usr/bin/python3 -c "$planter" "$shared" "${old_lock%.lock}" >"$ready" 2>&1 &
  started+=($!)
  dummy_xorg_wait_until 10 grep -q ready "$ready" || { problem="the planter did not start: $(cat "$ready")"; return; }
  "${other[@]}" env DISPLAY=":$number" XAUTHORITY="$XAUTHORITY" "$probe" take >/dev/null 2>&1
  local took=$?
  if [ "$took" -ne 3 ]; then
    problem="the other user reached the X server ($took)"
  else
    start_dir=$shared start_runtime="" two_starts ":$number" ":$number"
  fi
  rm -rf "$fallback" "$shared"
}

# A second start just after the first, before it has a window.
while_starting() {
  start_first ":$number"
  sleep 0.05
  second_start ":$number"
  wait_for_window "$first" || return
  handed_over || return
  close "$first"
}

# The program is killed while its guardian is held still; a start meanwhile gets no window until
# the guardian has put the mode back, then runs and saves the mode from before the first.
while_restoring() {
  start_first ":$number"
  wait_for_window "$first" || return
  local guardian
  guardian=$(dummy_xorg_guardians)
  kill -STOP "$guardian"
  kill -KILL "$first"
  start ":$number" "$second_log"
  local second=$pid
  sleep 1.5
  # Counted before the guardian goes on: once it has restored, the second may map at once.
  local shown
  shown=$(windows)
  kill -CONT "$guardian"
  [ "$shown" -eq 0 ] || { problem="a window while the guardian had not restored"; return; }
  wait_for_window "$second" || return
  close "$second"
}

# The running copy's guardian is killed: a second start gives up after its patience, with status
# 1 and one line, and switches nothing; the first never spins on its lost helper and still puts
# the mode back itself.
guardian_killed() {
  start_first ":$number"
  wait_for_window "$first" || return
  kill -KILL "$(dummy_xorg_guardians)"
  idle "$first" "the program without its guardian" || return
  second_start ":$number"
  [ "$second_status" -eq 1 ] || { problem="the second start ended with status $second_status"; return; }
  grep -qx "humidity-lab: already running on this display, but it does not answer" "$second_log" ||
    { problem="the second start said $(cat "$second_log")"; return; }
  [ "$(windows)" -eq 1 ] || { problem="$(windows) windows"; return; }
  shows 1600x900 || { problem="the second start left $(shown_size)"; return; }
  close "$first"
}

long_name() {
  local name=":$number.0"
  name=$name$(printf '0%.0s' $(seq $((300 - ${#name}))))
  [ ${#name} -eq 300 ] || { problem="the name has ${#name} bytes"; return; }
  start_first "$name"
  wait_for_window "$first" || return
  kill -KILL "$first"
}

flood() {
  start_first ":$number"
  wait_for_window "$first" || return
  local guardian flooded=$scratch/flood.out
  guardian=$(dummy_xorg_guardians)
  "$probe" flood 150 20000 6 >"$flooded" 2>&1 &
  started+=($!)
  dummy_xorg_wait_until 30 grep -q "silent peers" "$flooded" || { problem="the flood did not end: $(cat "$flooded")"; return; }
  echo "     $(cat "$flooded")"
  idle "$guardian" "the guardian" && idle "$first" "the program" || return
  [ "$(ls "/proc/$guardian/fd" | wc -l)" -eq 5 ] || { problem="the guardian holds $(ls "/proc/$guardian/fd" | wc -l) descriptors"; return; }
  second_start ":$number"
  handed_over || return
  close "$first"
}

passed=0
failed=0
skipped=0
# check NAME SCENARIO ARGUMENT...
check() {
  local name=$1
  shift
  problem=""
  xrandr --output "$output" --mode 1920x1080_50 --fb 1920x1080
  saved=$(configuration)
  "$@"
  if [ -n "$problem" ]; then
    local pid
    echo "    the processes of the failed row: $name"
    for pid in "${started[@]}" $(dummy_xorg_guardians); do dummy_xorg_describe "$pid"; done
  fi
  if [ -z "$problem" ]; then
    dummy_xorg_wait_until 5 is_back || problem="shows $(configuration) afterwards, not $saved"
  fi
  if [ -z "$problem" ]; then
    dummy_xorg_wait_until 5 dummy_xorg_no_guardian || problem="guardians left: $(dummy_xorg_guardians)"
  fi
  stop_started
  if [ -z "$problem" ]; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name: $problem"
    sed 's/^/    first: /' "$first_log"
    sed 's/^/    second: /' "$second_log"
    failed=$((failed + 1))
    kill -KILL $(dummy_xorg_guardians) 2>/dev/null
  fi
  : >"$first_log"
  : >"$second_log"
}

check "second start as unix:N beside :N" two_starts ":$number" "unix:$number"
check "second start as :0N beside unix:N" two_starts "unix:$number" ":0$number"
check "second start as unix:N.0 beside :0N" two_starts ":0$number" "unix:$number.0"
check "second start as :N beside unix:N.0" two_starts "unix:$number.0" ":$number"
check "old lock path a dangling symlink" planted dangling-symlink
check "old lock path a directory" planted directory
if [ "$(id -u)" -eq 0 ]; then
  check "runtime folder on a read-only mount" planted read-only-mount
else
  echo "SKIP: runtime folder on a read-only mount (needs root, to mount)"
  skipped=$((skipped + 1))
fi
if [ -n "$intruder" ]; then
  check "another user plants the fallback runtime folder, a lock and a socket that answers" other_user
else
  echo "SKIP: another local user (needs root, to create two throwaway users)"
  skipped=$((skipped + 1))
fi
check "second start while the first starts" while_starting
check "second start while a killed program's guardian restores" while_restoring
check "second start after the running copy's guardian was killed" guardian_killed
check "display named in 300 bytes, killed" long_name
check "a flood of silent peers and requests" flood

# Last: the server goes, and the program and its guardian end with it.
problem=""
start_first ":$number"
if wait_for_window "$first"; then
  guardian=$(dummy_xorg_guardians)
  dummy_xorg_stop_server
  dummy_xorg_wait_until 10 has_ended "$first" || problem="the program outlived its server"
  dummy_xorg_wait_until 10 has_ended "$guardian" || problem="$problem; the guardian outlived its server"
fi
if [ -z "$problem" ]; then
  echo "PASS: the X server goes"
  passed=$((passed + 1))
else
  echo "FAIL: the X server goes: $problem"
  failed=$((failed + 1))
fi

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
