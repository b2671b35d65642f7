#!/usr/bin/env bash
# Usage: bench/compare-thorough.sh [BUILD_DIR] [-- PICTURE...]
# Whole-process time of the thorough scan, `readbarcodes --json`, next to `zbarimg -q` on the same
# pictures: on every core (the default), on one (-j 1), and zbarimg, in one hyperfine run per
# picture (medians of RUNS runs, 10 by default), with processor time (user + system, means).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
pictures=()
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build="$1"; shift; fi
if [ $# -gt 0 ] && [ "$1" == "--" ]; then shift; pictures=("$@"); fi
if [ ${#pictures[@]} -eq 0 ]; then
  pictures=(../shared/realworld/quagga2/code_39/image-011.jpg ../shared/realworld/quagga2/ean/image-001.jpg
            ../shared/perf/none_12mp.jpg)
fi
for tool in hyperfine zbarimg jq; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh --bench installs it)" >&2; exit 1; }
done
program=$build/readbarcodes
[ -x "$program" ] || { echo "no $program; build first" >&2; exit 1; }
runs=${RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

show_time() { awk -v t="$1" 'BEGIN { if (t >= 1) printf "%.2f s", t; else printf "%.0f ms", t * 1000 }'; }
echo "| picture | readbarcodes --json | readbarcodes -j 1 --json | zbarimg -q | ours/zbarimg | CPU ours | CPU zbarimg |"
echo "|---|---|---|---|---|---|---|"
for picture in "${pictures[@]}"; do
  # -N runs each command without a shell; -i because both programs fail on a picture without a symbol.
  hyperfine -N -i --style none --warmup 2 --runs "$runs" --export-json "$work/run.json" \
    "$program --json $picture" "$program -j 1 --json $picture" "zbarimg -q $picture" >/dev/null 2>&1
  median() { jq -r ".results[$1].median" "$work/run.json"; }
  cpu() { jq -r ".results[$1].user + .results[$1].system" "$work/run.json"; }
  ours=$(median 0) one=$(median 1) zbar=$(median 2)
  ratio=$(awk -v a="$ours" -v b="$zbar" 'BEGIN { printf "%.2f×", a / b }')
  echo "| ${picture#../shared/} | $(show_time "$ours") | $(show_time "$one") | $(show_time "$zbar") | $ratio |" \
       "$(show_time "$(cpu 0)") | $(show_time "$(cpu 2)") |"
done
