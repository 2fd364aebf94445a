#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# check_one_rule_per_output.sh <build-dir>: fails when a file is made by the rules of more than one
# target of a Makefile build tree. make -j runs each target's copy of such a rule at the same
# time, and the copies overwrite or delete each other's output.
set -eu
build=${1:?usage: check_one_rule_per_output.sh <build-dir>}
cd "$build"
count=$(find . -path '*/CMakeFiles/*.dir/build.make' | wc -l)
if [ "$count" -eq 0 ]; then
  echo "no build.make under $build: not a Makefile build tree" >&2
  exit 1
fi
# A rule with a recipe: its header line(s) "file: prerequisite", then tab-indented commands. A
# target's own files (objects, its link output, CMakeFiles/<target>.dir/...) stand with a recipe
# in its build.make alone; a file that has one in two build.make files is made twice.
twice=$(find . -path '*/CMakeFiles/*.dir/build.make' -exec awk '
  FNR == 1 { rule = ""; owner = FILENAME; sub(/\.dir\/build\.make$/, "", owner); sub(/.*\//, "", owner) }
  /^\t/ { if (rule != "" && !((rule, owner) in seen)) { seen[rule, owner]; owners[rule] = owners[rule] " " owner; n[rule]++ }
          rule = ""; next }
  /^[^#\t][^=]*:/ { rule = $0; sub(/:.*/, "", rule); next }
  END { for (file in n) if (n[file] > 1) print "  " file " (" n[file] " targets:" owners[file] ")" }
' {} + | sort)
if [ -n "$twice" ]; then
  echo "Files made by the rules of more than one target; each must belong to one target that the"
  echo "others depend on (a command in a folder of its own, driven by one custom target):"
  echo "$twice"
  exit 1
fi
echo "every generated file is made by one target ($count targets looked at)"
