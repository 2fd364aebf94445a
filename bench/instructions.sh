#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: bench/instructions.sh BUILD_DIR [RUNS] [KEEP_DIR]
# Counts, under callgrind, the instructions the lab, the bare Qt window and the Xlib window run
# from their start to 1.5 s after their window is mapped, and per step: the lab's per column step
# (one experiment of 105 steps), the floors' per 3-px strip (105 of them), on a throwaway dummy
# Xorg. Unlike times, these counts hardly
# change with the machine's load, so they show what a change saves even on a busy machine. RUNS
# rounds (default 3), the programs in turn; prints the medians. KEEP_DIR keeps the profiles, for
# callgrind_annotate.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/xorg/dummy_xorg.sh"
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS] [KEEP_DIR]}" && pwd)
runs=${2:-3}
keep=${3:-}
command -v valgrind >/dev/null || { echo "instructions: needs valgrind" >&2; exit 2; }
timer=$build/bench/map-timer
work=$(mktemp -d "${TMPDIR:-/tmp}/instructions.XXXXXX")
running=""
stop_running() {
  [ -n "$running" ] && kill -KILL "$running" 2>/dev/null && wait "$running" 2>/dev/null
  running=""
}
trap 'stop_running; dummy_xorg_stop; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
[ -n "$keep" ] && mkdir -p "$keep"

# count NAME RUN PROGRAM...: the program's instructions until 1.5 s after its map.
count() {
  local name=$1 run=$2 out pid
  shift 2
  local dir="$work/$name.$run"
  mkdir -p "$dir"
  read -r out < <(cd "$dir" && "$timer" -w 1500 valgrind --tool=callgrind \
    --callgrind-out-file="$dir/callgrind.out.%p" "$@" 2>/dev/null)
  pid=${out%% *}
  running=$pid
  case $out in *failed*)
    echo "instructions: $name run $run failed: ${out#* }" >&2
    stop_running
    return 1
    ;;
  esac
  callgrind_control -d "$pid" >/dev/null 2>&1
  dummy_xorg_wait_until 30 test -s "$dir/callgrind.out.$pid.1"
  sleep 0.5
  stop_running
  sed -n 's/^totals: //p' "$dir/callgrind.out.$pid.1" >>"$work/$name"
  [ -n "$keep" ] && cp "$dir/callgrind.out.$pid.1" "$keep/$name.$run.callgrind"
}

# count_steps NAME RUN PROGRAM...: the program dumps its steps' instructions itself, as "steps".
count_steps() {
  local name=$1 run=$2
  shift 2
  local dir="$work/$name.$run"
  mkdir -p "$dir"
  (cd "$dir" && timeout 600 valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" \
    "$@" >/dev/null 2>&1)
  local dump
  dump=$(grep -l '^desc: Trigger: Client Request: steps' "$dir"/callgrind.out* 2>/dev/null | head -n 1)
  [ -n "$dump" ] || { echo "instructions: $name run $run dumped no steps" >&2; return 1; }
  sed -n 's/^totals: //p' "$dump" | awk '{ print $1 / 105 }' >>"$work/$name"
  [ -n "$keep" ] && cp "$dump" "$keep/$name.$run.callgrind"
}

dummy_xorg_start || exit 1
for run in $(seq "$runs"); do
  count lab "$run" "$build/app/humidity-lab"
  count bare "$run" "$build/bench/bare-window"
  count xlib "$run" "$build/bench/xlib-window"
  count_steps steps "$run" "$build/bench/step-probe" 1
  count_steps bare_steps "$run" "$build/bench/bare-window" 105
  count_steps xlib_steps "$run" "$build/bench/xlib-window" 105
  echo "instructions: round $run of $runs done" >&2
done

median() {
  sort -g "$work/$1" 2>/dev/null | awk '{ v[NR] = $1 } END {
    if (!NR) print "—"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() { sort -g "$work/$1" 2>/dev/null | sed -n '1p;$p' | tr '\n' ' '; }
millions() { awk -v n="$1" 'BEGIN { if (n == "—") print "—"; else printf "%.1f M", n / 1e6 }'; }
kept() { [ -s "$work/$1" ] && wc -l <"$work/$1" || echo 0; }
row() { printf '| %s | %s | %s |\n' "$@"; }
row program "instructions (median)" "range, runs"
row --- --- ---
for kind in lab:humidity-lab bare:"bare Qt window" xlib:"Xlib window"; do
  name=${kind%%:*}
  read -r low high <<<"$(range "$name")"
  row "${kind#*:}, start → 1.5 s after the map" "$(millions "$(median "$name")")" \
    "$(millions "${low:-—}")–$(millions "${high:-—}"), $(kept "$name") of $runs"
done
for kind in steps:"humidity-lab, per 3-px column step" \
  bare_steps:"bare Qt window, per 3-px strip repainted" xlib_steps:"Xlib window, per 3-px strip filled"; do
  name=${kind%%:*}
  read -r low high <<<"$(range "$name")"
  row "${kind#*:}" "$(awk -v n="$(median "$name")" 'BEGIN { if (n == "—") print n; else printf "%.1f k", n / 1e3 }')" \
    "$(awk -v a="${low:-0}" -v b="${high:-0}" 'BEGIN { printf "%.1f–%.1f k", a / 1e3, b / 1e3 }'), $(kept "$name") of $runs"
done
