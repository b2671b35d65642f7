#!/usr/bin/env bash
# Usage: scripts/compare-outputs.sh BASELINE_PROGRAM NEW_PROGRAM [DIR...]
# Runs both programs on every file under the given folders (the shared corpus and photos by
# default) and lists each file whose output bytes differ. Exit status 1 when any differs.
set -euo pipefail
base="$1"; new="$2"; shift 2
dirs=("$@")
[ ${#dirs[@]} -eq 0 ] && dirs=(../shared/corpus ../shared/realworld ../shared/realworld-2d)
differ=0; count=0
while IFS= read -r -d '' f; do
  count=$((count + 1))
  a=$(timeout 60 "$base" "$f" | od -An -tx1 | tr -d ' \n')
  b=$(timeout 60 "$new" "$f" | od -An -tx1 | tr -d ' \n')
  if [ "$a" != "$b" ]; then echo "DIFFERS: $f"; differ=1; fi
done < <(find "${dirs[@]}" -type f ! -name '*.tsv' ! -name '*.md' -print0 | sort -z)
echo "compared $count files"
exit $differ
