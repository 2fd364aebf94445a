#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: [BENCH_BEFORE=EARLIER_BUILD_DIR] bench/probe.sh BUILD_DIR [RUNS]
# Measures the lab against the bare Qt window and, for the start-up and the column step, against
# a plain Xlib window (the floors), on throwaway dummy Xorg servers: RUNS rounds (default 8), each
# running the lab, the bare window and the Xlib window in turn, so that a busy moment of the
# machine falls on all of them alike. Prints each figure's median, its range and the runs it is
# taken over. A run that fails (its window vanished, a probe got an X error, a figure is missing)
# is left out of the medians and counted in the table. With BENCH_BEFORE (a build of an earlier
# program with this bench/ folder) that program's start-up and step run in the same rounds too,
# and a second table holds it against this one. A benchmark, not a test: it never fails on a slow
# machine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/xorg/dummy_xorg.sh"
. "$here/../tests/xorg/window_positions.sh"
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-8}
# Seconds of idle before every start, as a pupil's machine is before the lab starts. A start right
# after another program's end finds the machine warm and takes a tenth less time to its map, so
# without it a round's order would hand that to whichever program follows a short run.
lead_in=5
lab=$build/app/humidity-lab
bare=$build/bench/bare-window
xlib=$build/bench/xlib-window
timer=$build/bench/map-timer
steps=$build/bench/step-probe
before=${BENCH_BEFORE:+$(cd "$BENCH_BEFORE" && pwd)}
before_lab=${before:+$before/app/humidity-lab}
before_steps=${before:+$before/bench/step-probe}
for tool in "$lab" "$bare" "$xlib" "$timer" "$steps" ${before:+"$before_lab" "$before_steps"}; do
  [ -x "$tool" ] || { echo "probe: $tool is not built" >&2; exit 2; }
done

# The points whose final values make a frame complete, in described client pixels: four of the
# title page's photograph for the lab (it is decoded last), three button faces for the bare
# window, two points of the Xlib window's one filled rectangle.
lab_points=(-p 100,150 -p 150,100 -p 262,58 -p 60,200)
bare_points=(-p 1020,585 -p 1020,617 -p 1020,772)
xlib_points=(-p 100,150 -p 150,100)

running=""
stop_running() {
  [ -n "$running" ] || return 0
  kill -TERM "$running" 2>/dev/null
  dummy_xorg_wait_until 10 sh -c "! kill -0 $running 2>/dev/null" || kill -KILL "$running" 2>/dev/null
  running=""
}
results=$(mktemp -d "${TMPDIR:-/tmp}/probe.XXXXXX")
trap 'stop_running; dummy_xorg_stop; rm -rf "$results"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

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
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status 2>/dev/null; }
threads() { ls /proc/"$1"/task 2>/dev/null | wc -l; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1 2>/dev/null; }
alive() { kill -0 "$1" 2>/dev/null; }

# failed KIND REASON: notes a failed run of KIND; its figures are left out.
failed() {
  echo "$2" >>"$results/$1.failed"
  echo "probe: a $1 run failed: $2" >&2
  stop_running
  return 1
}

# record KIND FIELDS LINE: keeps LINE for KIND if it holds FIELDS numbers, else notes a failure.
record() {
  local kind=$1 fields=$2 line=$3
  if awk -v n="$fields" '{ if (NF != n) exit 1; for (i = 1; i <= NF; ++i)
        if ($i !~ /^-?[0-9]+(\.[0-9]+)?$/) exit 1 }' <<<"$line"; then
    echo "$line" >>"$results/$kind"
  else
    failed "$kind" "incomplete figures: $line"
  fi
}

# start KIND [RATIO] PROGRAM...: starts it under the timer; sets pid and times ("MAP FRAME CPU",
# CPU being the program's processor time when that frame came), $lead_in seconds after the
# program before it ended.
start() {
  local kind=$1 ratio=$2 points
  shift 2
  sleep "$lead_in"
  case $kind in
    lab* | before*) points=("${lab_points[@]}") ;;
    bare*) points=("${bare_points[@]}") ;;
    *) points=("${xlib_points[@]}") ;;
  esac
  local out=""
  # Not $(...): the program inherits the timer's output and would hold it open.
  read -r out < <("$timer" -r "$ratio" "${points[@]}" "$@")
  [ -n "$out" ] || { failed "$kind" "the timer printed nothing"; return 1; }
  pid=${out%% *}
  running=$pid
  times=${out#* }
  case $times in failed*) failed "$kind" "${times#failed }" ;; esac
}

# One run of "lab" or "bare": start to map and to the first frame, memory 2 s after the map,
# idle on the first page, threads on the page with the fields, idle with the cursor blinking in
# a field.
one_run() {
  local kind=$1 program pid times window
  program=$lab
  [ "$kind" = bare ] && program=$bare
  start "$kind" 1 "$program" || return 1
  window=$(dummy_xorg_window "$pid") || { failed "$kind" "no window found"; return 1; }
  sleep 0.5  # the timer returned 1.5 s after the map
  local rss anon idle_title page_threads idle_cursor
  rss=$(status_kib "$pid" VmRSS)
  anon=$(status_kib "$pid" RssAnon)
  idle_title=$(idle_cpu "$pid" 3)
  if [ "$kind" = lab ]; then
    # shellcheck disable=SC2046
    click "$window" $(window_position Btn_exp1) || { failed "$kind" "click on a gone window"; return 1; }
    sleep 1
    page_threads=$(threads "$pid")
    # shellcheck disable=SC2046
    click "$window" $(window_position Btn_izm) || { failed "$kind" "click on a gone window"; return 1; }
    sleep 8                  # the longest measurement and its prompt are over by then
    click "$window" 364 200 || { failed "$kind" "click on a gone window"; return 1; }  # dry field
  else
    sleep 1
    page_threads=$(threads "$pid")
    click "$window" 356 192 || { failed "$kind" "click on a gone window"; return 1; }  # a field
  fi
  sleep 0.5
  idle_cursor=$(idle_cpu "$pid" 5)
  alive "$pid" || { failed "$kind" "the program ended by itself"; return 1; }
  stop_running
  record "$kind" 8 "$times $rss $anon $idle_title $page_threads $idle_cursor"
}

# start_only KIND RATIO PROGRAM: the program's start-up alone, its map and first frame (at ratio 2
# on the 3840 x 2160 screen, which the lab switches to 3200 x 1800).
start_only() {
  local kind=$1 ratio=$2 program=$3 pid times
  start "$kind" "$ratio" "$program" || return 1
  alive "$pid" || { failed "$kind" "the program ended by itself"; return 1; }
  stop_running
  record "$kind" 3 "$times"
}

# One experiment of the lab's own window with its step clock recorded, then the floors
# repainting an 18 x 3 strip for as many steps: CPU per step.
step_run() {
  local out
  if out=$(timeout 120 "$steps" 1 2>/dev/null) && grep -q '^run ' <<<"$out"; then
    record steps 5 "$(sed -n 's/^run //p' <<<"$out")"
    sed -n 's/^period //p' <<<"$out" >>"$results/periods"
  else
    failed steps "the step probe ended without its figures"
  fi
  if [ -n "$before" ]; then
    if out=$(timeout 120 "$before_steps" 1 2>/dev/null) && grep -q '^run ' <<<"$out"; then
      record before_steps 5 "$(sed -n 's/^run //p' <<<"$out")"
    else
      failed before_steps "the step probe ended without its figures"
    fi
  fi
  for kind in bare xlib; do
    local program=$bare
    [ $kind = xlib ] && program=$xlib
    if out=$(timeout 60 "$program" 105 2>/dev/null) && grep -q '^cpu_per_step ' <<<"$out"; then
      record "${kind}_steps" 1 "$(sed -n 's/^cpu_per_step \([0-9.]*\).*/\1/p' <<<"$out")"
    else
      failed "${kind}_steps" "ended without its figure"
    fi
  done
}

dummy_xorg_start || exit 1
echo "probe: $runs rounds of the lab, the bare window and the Xlib window, in turn, on $DISPLAY" >&2
for run in $(seq "$runs"); do
  one_run lab
  [ -n "$before" ] && start_only before 1 "$before_lab"
  one_run bare
  start_only xlib 1 "$xlib"
  echo "probe: start-up round $run of $runs done" >&2
done
echo "probe: $runs rounds of the column steps" >&2
for run in $(seq "$runs"); do step_run; done
dummy_xorg_stop

dummy_xorg_start HiDPI || exit 1
echo "probe: $runs rounds at ratio 2 on $DISPLAY" >&2
export QT_SCALE_FACTOR=2
for run in $(seq "$runs"); do
  start_only lab2 2 "$lab"
  [ -n "$before" ] && start_only before2 2 "$before_lab"
  start_only bare2 2 "$bare"
done
unset QT_SCALE_FACTOR
dummy_xorg_stop

# Column N of a kind's kept runs: count, median, smallest and largest.
kept() { [ -s "$results/$1" ] && wc -l <"$results/$1" || echo 0; }
lost() { [ -s "$results/$1.failed" ] && wc -l <"$results/$1.failed" || echo 0; }
column() { awk -v c="$2" '{ print $c }' "$results/$1" 2>/dev/null | sort -g; }
median() {
  column "$1" "$2" | awk '{ v[NR] = $1 } END {
    if (!NR) print "—"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
largest() { column "$1" "$2" | tail -n 1; }
# spread KIND COLUMN UNIT [DECIMALS]: "MEDIAN UNIT (LOWEST–HIGHEST)"
spread() {
  [ "$(kept "$1")" -gt 0 ] || { echo "—"; return; }
  local f="%.${4:-1}f"
  printf "$f %s ($f–$f)" "$(median "$1" "$2")" "$3" "$(column "$1" "$2" | head -n 1)" \
    "$(column "$1" "$2" | tail -n 1)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f×", a / b; else print "—" }'; }
mib() { awk -v k="$1" 'BEGIN { if (k == "—") print "—"; else printf "%.1f MiB", k / 1024 }'; }
stripped() {
  local copy="$results/stripped"
  strip -o "$copy" "$1" && stat -c %s "$copy" | awk '{ printf "%.0f KB", $1 / 1000 }'
}
# The step periods over every step of every kept experiment.
period_at() {
  sort -g "$results/periods" 2>/dev/null |
    awk -v p="$1" '{ v[NR] = $1 } END { if (!NR) { print "—"; exit }
      i = (p == 0.5) ? int((NR + 1) / 2) : int(p * NR) + 1; if (i > NR) i = NR; printf "%.2f", v[i] }'
}
counted() { echo "$(kept "$1") kept, $(lost "$1") failed"; }

row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }
row figure humidity-lab "bare Qt window" "Xlib window" "lab ÷ bare" goal
row --- --- --- --- --- ---
row "start → window mapped" "$(spread lab 1 ms)" "$(spread bare 1 ms)" "$(spread xlib 1 ms)" \
  "$(ratio "$(median lab 1)" "$(median bare 1)")" "≤ 1.10× bare"
row "start → first complete frame on screen" "$(spread lab 2 ms)" "$(spread bare 2 ms)" \
  "$(spread xlib 2 ms)" "$(ratio "$(median lab 2)" "$(median bare 2)")" "≤ 1.10× bare"
row "processor time up to that frame" "$(spread lab 3 ms)" "$(spread bare 3 ms)" \
  "$(spread xlib 3 ms)" "$(ratio "$(median lab 3)" "$(median bare 3)")" "—"
row "the same at ratio 2 (3840 × 2160, switched to 3200 × 1800)" "$(spread lab2 2 ms)" \
  "$(spread bare2 2 ms)" — "$(ratio "$(median lab2 2)" "$(median bare2 2)")" "≤ 1.10× bare"
row "CPU per 3-px column step" "$(spread steps 1 ms 3)" "$(spread bare_steps 1 ms 3) (repainting a 3-px strip)" \
  "$(spread xlib_steps 1 ms 3) (filling a 3-px strip)" "$(ratio "$(median steps 1)" "$(median bare_steps 1)")" \
  "≤ 0.08 ms"
row "pool threads woken by the steps, context switches per step" \
  "$(largest steps 3), $(median steps 2)" — — — "none woken"
lab_rss=$(median lab 4) bare_rss=$(median bare 4)
row "resident memory 2 s after the map" \
  "$(mib "$lab_rss") (anonymous $(mib "$(median lab 5)"))" \
  "$(mib "$bare_rss") (anonymous $(mib "$(median bare 5)"))" — \
  "+$(mib "$(awk -v a="$lab_rss" -v b="$bare_rss" 'BEGIN { print a - b }')")" "≤ bare + 3 MiB"
row "threads on the task page" "$(median lab 7)" "$(median bare 7)" — \
  "$(ratio "$(median lab 7)" "$(median bare 7)")" "as the bare window"
row "idle CPU, title page" "$(median lab 6) %" "$(median bare 6) %" — — "0.000 %"
row "idle CPU, cursor blinking in a field" "$(median lab 8) %" "$(median bare 8) %" — \
  "$(ratio "$(median lab 8)" "$(median bare 8)")" "≤ 1.1× bare"
row "step period" "median $(period_at 0.5), p99 $(period_at 0.99) ms" — — — \
  "median 50 ± 0.5, p99 ≤ 52 ms"
row "drift, last step vs 50·(n − 1)" "≤ $(largest steps 4) ms over 105 steps" — — — "≤ 5 ms"
row "\"проверить\" → colours set" "$(spread steps 5 ms 2)" — — — "≤ 16 ms"
row "binary, stripped" "$(stripped "$lab")" "$(stripped "$bare")" "$(stripped "$xlib")" — \
  "say what you chose"
row "runs (a failed one is left out)" \
  "start $(counted lab); ratio 2 $(counted lab2); steps $(counted steps)" \
  "start $(counted bare); ratio 2 $(counted bare2); strip $(counted bare_steps)" \
  "start $(counted xlib); strip $(counted xlib_steps)" — "$runs interleaved rounds"
if [ -n "$before" ]; then
  echo
  echo "The same rounds, $before_lab before this build:"
  echo
  printf '| %s | %s | %s | %s |\n' figure before after "after ÷ before"
  printf '| %s | %s | %s | %s |\n' --- --- --- ---
  for figure in "start → window mapped:before:lab:1:1" \
    "start → first complete frame on screen:before:lab:2:1" \
    "processor time up to that frame:before:lab:3:1" \
    "the same at ratio 2:before2:lab2:2:1" "CPU per 3-px column step:before_steps:steps:1:3"; do
    IFS=: read -r name was now col decimals <<<"$figure"
    unit=ms
    printf '| %s | %s | %s | %s |\n' "$name" "$(spread "$was" "$col" "$unit" "$decimals")" \
      "$(spread "$now" "$col" "$unit" "$decimals")" "$(ratio "$(median "$now" "$col")" "$(median "$was" "$col")")"
  done
  printf '| %s | %s | %s | %s |\n' "runs (a failed one is left out)" \
    "start $(counted before); ratio 2 $(counted before2); steps $(counted before_steps)" \
    "start $(counted lab); ratio 2 $(counted lab2); steps $(counted steps)" "$runs interleaved rounds"
fi
for kind in lab bare xlib lab2 bare2 steps bare_steps xlib_steps before before2 before_steps; do
  [ -s "$results/$kind.failed" ] && sed "s/^/probe: failed $kind run: /" "$results/$kind.failed" >&2
done
exit 0
