#!/usr/bin/env bash
# The committed art is exactly what the generator makes: run it into a fresh
# folder and compare every file it writes with the one in data/.
set -euo pipefail
artgen=$1 data=$2
out=$(mktemp -d) list=$(mktemp)
trap 'rm -rf "$out" "$list"' EXIT
"$artgen" --list "$out" > "$list"
status=0
while read -r name; do
  if ! cmp -s "$out/$name" "$data/$name"; then
    echo "data/$name differs from what calidor-artgen makes (rerun: calidor-artgen data)"
    status=1
  fi
done < "$list"
exit $status
