#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check_install_tree.sh BUILD_DIR
# Installs the build into a temporary DESTDIR under /usr, as the package does, and checks that
# exactly the expected files arrive, that the menu entry and the software-centre data pass their
# validators, that the icons have the sizes their folders name, that neither installed program
# carries a run-time library path, and that the program reports the project's version.
set -u
build=${1:-}
[ -d "$build" ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
for tool in desktop-file-validate appstreamcli file readelf; do
  command -v "$tool" >/dev/null ||
    { echo "needs $tool (Debian: desktop-file-utils, appstream, file, binutils)" >&2; exit 1; }
done

tree=$(mktemp -d) || exit 1
trap 'rm -rf "$tree"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

DESTDIR="$tree" cmake --install "$build" --prefix /usr >"$tree.log" 2>&1 ||
  { cat "$tree.log" >&2; rm -f "$tree.log"; echo "FAIL: cmake --install" >&2; exit 1; }
rm -f "$tree.log"

id=org.humiditylab.HumidityLab
icon_sizes="16 22 24 32 48 64 128 256"
expected=(
  usr/bin/humidity-lab
  usr/libexec/humidity-lab/guardian
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  usr/share/man/man1/humidity-lab.1.gz
  usr/share/doc/humidity-lab/copyright
  usr/share/doc/humidity-lab/changelog.gz
)
for size in $icon_sizes; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done

installed=$(cd "$tree" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [ "$installed" != "$wanted" ]; then
  fail "the install tree differs from the expected files (- expected, + installed):"
  diff <(echo "$wanted") <(echo "$installed") | grep '^[<>]' | sed 's/^</-/; s/^>/+/' >&2
fi

desktop="$tree/usr/share/applications/$id.desktop"
metainfo="$tree/usr/share/metainfo/$id.metainfo.xml"
if [ -f "$desktop" ]; then
  # Not even a hint: two main categories, say, put the entry in two menus.
  hints=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate"
  [ -z "$hints" ] || fail "desktop-file-validate: $hints"
  for line in "Exec=humidity-lab" "Icon=$id" "Categories=Education;Physics;" \
    "Name[ru]=Определение влажности воздуха"; do
    grep -qxF "$line" "$desktop" || fail "the menu entry has no line $line"
  done
  grep -q '^Comment\[ru\]=.' "$desktop" || fail "the menu entry has no Russian comment"
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
  for text in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    '<release version="1.0.0" date="2026-12-22">' '<content_rating type="oars-1.1"/>' \
    '<project_license>GPL-3.0-or-later AND OFL-1.1</project_license>' \
    '<summary xml:lang="ru">' '<p xml:lang="ru">'; do
    grep -qF "$text" "$metainfo" || fail "the metainfo has no $text"
  done
  # The project has no web site: no link to one, nor to pictures on one.
  if grep -n -E '(https?|ftp)://' "$metainfo" >&2; then fail "the metainfo links to a web address"; fi
fi

for size in $icon_sizes; do
  png="$tree/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
  [ -f "$png" ] || continue
  file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "${size}x$size icon is $(file -b "$png")"
done

manual="$tree/usr/share/man/man1/humidity-lab.1.gz"
if [ -f "$manual" ]; then
  for line in ".SH KEYS" ".B F5" ".B F6" ".B F7" ".B F8" ".SH USING A SCREEN READER" ".SH FILES"; do
    zcat "$manual" | grep -qxF "$line" || fail "the manual page has no line $line"
  done
  # Under the prefix the build was configured with, which this install need not share.
  zcat "$manual" | grep -qxE '\.I /(.+/)?libexec/humidity-lab/guardian' ||
    fail "the manual page does not name the helper program's file"
fi

binary="$tree/usr/bin/humidity-lab"
for program in "$binary" "$tree/usr/libexec/humidity-lab/guardian"; do
  [ -f "$program" ] || continue
  if readelf -d "$program" | grep -E 'RUNPATH|RPATH' >&2; then fail "${program#"$tree"/} carries a library path"; fi
done
if [ -f "$binary" ]; then
  version=$("$binary" --version | head -n 1)
  [ "$version" = "humidity-lab 1.0.0" ] || fail "the installed binary reports \"$version\""
fi

[ "$failed" -eq 0 ] && echo "install tree: ${#expected[@]} files as expected, validators pass"
exit "$failed"
