#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: screenshots.sh HUMIDITY_LAB OUTDIR
# Photographs the program's four pages on a throwaway dummy X server as OUTDIR/title.png,
# procedure.png, task.png and questions.png (whole 1600 x 900 screen). Without a window manager
# the window has no frame, so xdotool's window coordinates are the client area's.
set -u
. "$(dirname "$0")/xorg/dummy_xorg.sh"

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

# Page buttons: client x 1012, 160 x 28, tops as listed.
button_middle_x=1092
for page in title:580 procedure:612 task:644 questions:676; do
  name=${page%%:*}
  top=${page#*:}
  xdotool mousemove --window "$window" "$button_middle_x" $((top + 14)) click 1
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
