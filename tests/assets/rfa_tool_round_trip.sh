#!/usr/bin/env bash
# Packs a folder with the archive tool, lists the archive and extracts every
# file (its name given in upper case) again; each must come back byte for byte.
set -euo pipefail
tool=$1 folder=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
"$tool" pack "$folder" "$work/test.rfa"
"$tool" list "$work/test.rfa" > "$work/list.txt"
for file in "$folder"/*; do
  name=$(basename "$file")
  size=$(stat -c %s "$file")
  grep -qxF "$(printf '%s\t%s' "$name" "$size")" <(cut -f1,2 "$work/list.txt") \
    || { echo "not listed with its size: $name"; cat "$work/list.txt"; exit 1; }
  "$tool" extract "$work/test.rfa" "${name^^}" "$work/out"
  cmp "$file" "$work/out"
done
[ "$(wc -l < "$work/list.txt")" -eq "$(ls "$folder" | wc -l)" ] || { echo "entry count differs"; exit 1; }
# Entries and directory are zlib streams at the best compression: 78 DA.
[ "$(od -An -tx1 -j4 -N2 "$work/test.rfa" | tr -d ' ')" = "78da" ] || { echo "directory header is not 78 DA"; exit 1; }
if "$tool" extract "$work/test.rfa" no-such-file "$work/out" 2>/dev/null; then echo "missing name extracted"; exit 1; fi
echo ok
