#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: window_positions_match_layout.sh UNIT1_UI
# The scripts click the window where tests/xorg/window_positions.sh says; every position there
# must be the middle of that control's rectangle in the window's layout file.
set -u
. "$(dirname "$0")/../xorg/window_positions.sh"
ui=${1:-}
[ -r "$ui" ] || { echo "usage: $0 UNIT1_UI" >&2; exit 2; }

failed=0
for name in $(sed -n 's/^ *\(Btn_[a-z0-9]*\)).*/\1/p' "$(dirname "$0")/../xorg/window_positions.sh"); do
  # x y width height of the first rect after the widget's name.
  read -r x y width height < <(awk -v name="$name" '
    index($0, "name=\"" name "\"") { found = 1 }
    found && match($0, /<(x|y|width|height)>[0-9]+</) {
      value = substr($0, RSTART, RLENGTH); gsub(/[^0-9]/, "", value); values = values " " value
      if (++count == 4) { print values; exit }
    }' "$ui")
  [ -n "${height:-}" ] || { echo "FAIL: $name is not in $ui"; failed=1; continue; }
  want="$((x + width / 2)) $((y + height / 2))"
  got=$(window_position "$name")
  if [ "$got" = "$want" ]; then
    echo "PASS: $name at $got"
  else
    echo "FAIL: $name at $got, its middle is $want"
    failed=1
  fi
done
exit "$failed"
