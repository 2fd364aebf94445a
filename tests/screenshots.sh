#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: screenshots.sh HUMIDITY_LAB OUTDIR
# Photographs the program's four pages on a throwaway dummy X server as OUTDIR/title.png,
# procedure.png, task.png and questions.png (whole 1600 x 900 screen).
set -u
. "$(dirname "$0")/xorg/dummy_xorg.sh"
. "$(dirname "$0")/xorg/window_positions.sh"

app=${1:-}
outdir=${2:-}
[ -x "$app" ] && [ -n "$outdir" ] || { echo "usage: $0 HUMIDITY_LAB OUTDIR" >&2; exit 2; }
mkdir -p "$outdir" || exit 1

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
window=$(dummy_xorg_window "$app_pid") || { echo "the program showed no window" >&2; exit 1; }

for page in title:Btn_tit procedure:Btn_teor task:Btn_exp1 questions:Btn_vopr; do
  name=${page%%:*}
  xdotool mousemove --window "$window" $(window_position "${page#*:}") click 1
  # Off the window, so that no button shows its hover look.
  xdotool mousemove 0 0
  sleep 1
  import -window root "$outdir/$name.png" || exit 1
  echo "$outdir/$name.png"
done

app_has_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
kill -TERM "$app_pid"
dummy_xorg_wait_until 20 app_has_ended || { echo "the program did not end" >&2; exit 1; }
wait "$app_pid"
status=$?
app_pid=""
exit "$status"
