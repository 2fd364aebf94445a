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
  # x y width height of the widget's rectangle, x and y moved by those of the widgets around it.
  read -r x y width height < <(awk -v name="$name" '
    /<widget / { depth++; seen[depth] = 0; wanted[depth] = index($0, "name=\"" name "\"") > 0 }
    /<\/widget>/ { depth-- }
    depth && seen[depth] < 4 && match($0, /<(x|y|width|height)>[0-9]+</) {
      field = substr($0, RSTART + 1, RLENGTH - 2); sub(/>.*/, "", field)
      value = substr($0, RSTART, RLENGTH); gsub(/[^0-9]/, "", value)
      rect[depth, field] = value
      if (++seen[depth] == 4 && wanted[depth]) {
        for (d = 1; d <= depth; d++) { left += rect[d, "x"]; top += rect[d, "y"] }
        print left, top, rect[depth, "width"], rect[depth, "height"]; exit
      }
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
