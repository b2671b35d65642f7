#!/usr/bin/env bash
# Usage: bench/compare-speed.sh [PROGRAM [BASELINE]] [-- PICTURE...]
# Whole-process cost of the default scan next to the cost of decoding the picture alone.
# For each picture, hyperfine runs PROGRAM (build/readbarcode by default), `zbarimg -q` and
# `djpeg` five times each, one after the other in one hyperfine run, and the table shows the
# medians; peak memory is the largest resident set that /usr/bin/time -v reports over three runs.
# With a BASELINE program (for example a build of main) its time and memory are shown too.
# The last columns divide processor time (user + system, means) the same way: on a busy machine
# wall-clock medians wander, processor time much less.
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/readbarcode
baseline=""
pictures=()
if [ $# -gt 0 ] && [ "$1" != "--" ]; then program="$1"; shift; fi
if [ $# -gt 0 ] && [ "$1" != "--" ]; then baseline="$1"; shift; fi
if [ $# -gt 0 ] && [ "$1" == "--" ]; then shift; pictures=("$@"); fi
if [ ${#pictures[@]} -eq 0 ]; then
  pictures=(../shared/realworld/quagga2/code_39/image-011.jpg ../shared/realworld/quagga2/ean/image-001.jpg
            ../shared/perf/none_12mp.jpg)
fi
for tool in hyperfine zbarimg djpeg jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh --bench installs it)" >&2; exit 1; }
done
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds (or milliseconds below one second) with two significant decimals.
show_time() { awk -v t="$1" 'BEGIN { if (t >= 1) printf "%.2f s", t; else printf "%.0f ms", t * 1000 }'; }
# Peak resident set of one command, in KiB: the largest of three runs.
peak_kib() {
  local best=0 kib
  for _ in 1 2 3; do
    /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>&1 || true
    kib=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time")
    [ "${kib:-0}" -gt "$best" ] && best=$kib
  done
  echo "$best"
}
show_mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

header="| picture | readbarcode | zbarimg -q | djpeg alone | ours/djpeg | peak memory ours | CPU ours/djpeg |"
rule="|---|---|---|---|---|---|---|"
if [ -n "$baseline" ]; then
  header="| picture | readbarcode | baseline | zbarimg -q | djpeg alone | ours/djpeg | baseline/djpeg | peak memory ours | peak memory baseline | CPU ours/djpeg | CPU baseline/djpeg |"
  rule="|---|---|---|---|---|---|---|---|---|---|---|"
fi
echo "$header"
echo "$rule"
for picture in "${pictures[@]}"; do
  commands=("$program $picture" "zbarimg -q $picture" "djpeg -outfile /dev/null $picture")
  [ -n "$baseline" ] && commands+=("$baseline $picture")
  # -N runs each command without a shell; -i because zbarimg exits 4 when it finds nothing.
  hyperfine -N -i --style none --warmup 1 --runs "$runs" --export-json "$work/run.json" \
    "${commands[@]}" >/dev/null 2>&1
  median() { jq -r ".results[$1].median" "$work/run.json"; }
  ours=$(median 0) zbar=$(median 1) djpeg=$(median 2)
  ratio=$(awk -v a="$ours" -v b="$djpeg" 'BEGIN { printf "%.2f×", a / b }')
  cpu() { jq -r ".results[$1].user + .results[$1].system" "$work/run.json"; }
  cpu_ratio=$(awk -v a="$(cpu 0)" -v b="$(cpu 2)" 'BEGIN { printf "%.2f×", a / b }')
  memory=$(peak_kib "$program" "$picture")
  name="${picture#../shared/}"
  if [ -n "$baseline" ]; then
    base=$(median 3)
    base_ratio=$(awk -v a="$base" -v b="$djpeg" 'BEGIN { printf "%.2f×", a / b }')
    base_cpu_ratio=$(awk -v a="$(cpu 3)" -v b="$(cpu 2)" 'BEGIN { printf "%.2f×", a / b }')
    base_memory=$(peak_kib "$baseline" "$picture")
    echo "| $name | $(show_time "$ours") | $(show_time "$base") | $(show_time "$zbar") | $(show_time "$djpeg") |" \
         "$ratio | $base_ratio | $(show_mib "$memory") | $(show_mib "$base_memory") | $cpu_ratio | $base_cpu_ratio |"
  else
    echo "| $name | $(show_time "$ours") | $(show_time "$zbar") | $(show_time "$djpeg") | $ratio |" \
         "$(show_mib "$memory") | $cpu_ratio |"
  fi
done
