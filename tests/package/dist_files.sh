#!/usr/bin/env bash
# dist_files.sh <program> <source folder>
# The files installed beside the program are what their readers expect:
# XScreenSaver's settings page is valid XML in XScreenSaver's format (the
# schema also takes XScreenSaver's own pages), the desktop entries pass
# desktop-file-validate, the manual page renders without warnings and names
# every option that --help lists, and the icon renders as a flame.
set -euo pipefail
program=$1 source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

schema=$source/tests/package/xscreensaver-config.xsd
xmllint --noout --schema "$schema" "$source/dist/calidor.xml"
for page in /usr/share/xscreensaver/config/*.xml; do
  [ -e "$page" ] || continue
  xmllint --noout --schema "$schema" "$page" 2>/dev/null || fail "the schema refuses XScreenSaver's own $page"
done
# The page's name is the program's: XScreenSaver finds it by the command's name.
xmllint --xpath 'string(/screensaver/@name)' "$source/dist/calidor.xml" | grep -qx calidor || fail "page name"

# (A screen saver's only category, "Screensaver", is no main category: a hint.)
report=$(desktop-file-validate "$source/dist/calidor.desktop" "$source/dist/calidor-screensaver.desktop") ||
  fail "desktop entries: $report"
if grep -v ': hint: ' <<< "$report" | grep -q .; then fail "desktop entries: $report"; fi

LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -E UTF-8 -l "$source/dist/calidor.6" > "$tmp/man.txt" 2> "$tmp/man.err"
[ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "the manual page renders with warnings"; }
grep -q "CALIDOR(6)" "$tmp/man.txt" || fail "the manual page did not render"
"$program" --help > "$tmp/help.txt"
options=$(grep -o -- '--[a-z][a-z-]*' "$tmp/help.txt" | sort -u)
[ -n "$options" ] || fail "--help lists no options"
for option in $options; do
  grep -q -- "$option" "$tmp/man.txt" || fail "the manual page does not name $option"
done
echo "the manual page names all $(echo "$options" | wc -l) options of --help"

rsvg-convert -w 64 -h 64 -b black "$source/data/calidor.svg" -o "$tmp/icon.png"
fire=$(convert "$tmp/icon.png" -fx "(r>0.6 && r>b+0.3) ? 1 : 0" -format "%[fx:round(mean*w*h)]" info:)
echo "flame pixels in the 64 x 64 icon: $fire"
[ "$fire" -gt 600 ] || fail "the icon shows no flame"
echo ok
