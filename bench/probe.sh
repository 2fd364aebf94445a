#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: bench/probe.sh BUILD_DIR [RUNS]
# Measures the lab against the bare window on a throwaway dummy Xorg server: RUNS runs of each
# (default 8), taken in turn, lab then bare, and prints each figure's median, the bare window's,
# their ratio and the goal. A benchmark, not a test: it never fails on a slow machine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/xorg/dummy_xorg.sh"
. "$here/../tests/xorg/window_positions.sh"
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-8}
lab=$build/app/humidity-lab
bare=$build/bench/bare-window
timer=$build/bench/map-timer
steps=$build/bench/step-probe
for tool in "$lab" "$bare" "$timer" "$steps"; do
  [ -x "$tool" ] || { echo "probe: $tool is not built" >&2; exit 2; }
done

running=""
stop_running() { [ -n "$running" ] && kill -TERM "$running" 2>/dev/null; running=""; }
trap 'stop_running; dummy_xorg_stop' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
dummy_xorg_start || exit 1
results=$(mktemp -d "${TMPDIR:-/tmp}/probe.XXXXXX")
trap 'stop_running; dummy_xorg_stop; rm -rf "$results"' EXIT

# Nanoseconds every thread of PID has spent on a processor.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
# Share of one processor PID used over SECONDS, in per cent.
idle_cpu() {
  local before after
  before=$(cpu_ns "$1")
  sleep "$2"
  after=$(cpu_ns "$1")
  awk -v a="$before" -v b="$after" -v s="$2" 'BEGIN { printf "%.4f", (b - a) / (s * 1e7) }'
}
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status; }
threads() { ls /proc/"$1"/task | wc -l; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# One run of "lab" or "bare": start to map, memory 2 s later, idle on the first page, threads on
# the page with the fields, idle with the cursor blinking in a field.
one_run() {
  local kind=$1 program pid ms window
  program=$lab
  [ "$kind" = bare ] && program=$bare
  read -r pid ms < <("$timer" "$program")
  running=$pid
  window=$(dummy_xorg_window "$pid") || { echo "probe: no $kind window" >&2; return 1; }
  sleep 2
  local rss anon idle_title page_threads idle_cursor
  rss=$(status_kib "$pid" VmRSS)
  anon=$(status_kib "$pid" RssAnon)
  idle_title=$(idle_cpu "$pid" 3)
  if [ "$kind" = lab ]; then
    # shellcheck disable=SC2046
    click "$window" $(window_position Btn_exp1)
    sleep 1
    page_threads=$(threads "$pid")
    click "$window" 376 734  # "измерить"
    sleep 8                  # the longest measurement and its prompt are over by then
    click "$window" 364 200  # the dry-bulb field
  else
    sleep 1
    page_threads=$(threads "$pid")
    click "$window" 356 192  # its first field
  fi
  sleep 0.5
  idle_cursor=$(idle_cpu "$pid" 5)
  stop_running
  dummy_xorg_wait_until 10 sh -c "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid"
  echo "$ms $rss $anon $idle_title $page_threads $idle_cursor" >>"$results/$kind"
}

echo "probe: $runs runs each of the lab and the bare window, in turn, on $DISPLAY" >&2
for run in $(seq "$runs"); do
  one_run lab || exit 1
  one_run bare || exit 1
  echo "probe: run $run of $runs done" >&2
done
echo "probe: the lab's own step clock, $runs experiments" >&2
"$steps" "$runs" >"$results/steps" || exit 1

# Column N of a kind's runs, median.
median() {
  awk -v c="$2" '{ print $c }' "$results/$1" | sort -g |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
step() { awk -v k="$1" '$1 == k { print $2 }' "$results/steps"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f×", a / b; else print "—" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
stripped() {
  local copy="$results/stripped"
  strip -o "$copy" "$1" && stat -c %s "$copy" | awk '{ printf "%.0f KB", $1 / 1000 }'
}

row() { printf '| %s | %s | %s | %s | %s |\n' "$@"; }
row figure humidity-lab "bare window" ratio goal
row --- --- --- --- ---
lab_ms=$(median lab 1) bare_ms=$(median bare 1)
row "start → window mapped" "$lab_ms ms" "$bare_ms ms" "$(ratio "$lab_ms" "$bare_ms")" "≤ 1.10×"
lab_rss=$(median lab 2) bare_rss=$(median bare 2)
row "resident memory 2 s after the map" \
  "$(mib "$lab_rss") (anonymous $(mib "$(median lab 3)"))" \
  "$(mib "$bare_rss") (anonymous $(mib "$(median bare 3)"))" \
  "+$(mib $((lab_rss - bare_rss)))" "≤ bare + 3 MiB"
row "CPU per 3-px column step" \
  "$(step cpu_per_step) ms, $(step switches_per_step) context switches, $(step pool_threads_woken) pool threads woken" \
  — — "≤ 0.30 ms, no pool thread woken"
row "threads on the task page" "$(median lab 5)" "$(median bare 5)" \
  "$(ratio "$(median lab 5)" "$(median bare 5)")" "as the bare window"
row "idle CPU, title page" "$(median lab 4) %" "$(median bare 4) %" — "0.000 %"
lab_blink=$(median lab 6) bare_blink=$(median bare 6)
row "idle CPU, cursor blinking in a field" "$lab_blink %" "$bare_blink %" \
  "$(ratio "$lab_blink" "$bare_blink")" "≤ 1.1× bare"
row "step period" "median $(step step_period_median), p99 $(step step_period_p99) ms" — — \
  "median 50 ± 0.5, p99 ≤ 52 ms"
row "drift, last step vs 50·(n − 1)" "≤ $(step drift_max) ms over 105 steps" — — "≤ 5 ms"
row "\"проверить\" → colours set" "$(step check_to_colours) ms" — — "≤ 16 ms"
row "binary, stripped" "$(stripped "$lab")" "$(stripped "$bare")" — "say what you chose"
