#!/usr/bin/env bash
# Whole-process time and peak memory of `readbarcodes --json` over the corpus with one job and
# with two: usage: bench/batch-jobs.sh [BUILD_DIR] [FOLDER...]
# (default: build, ../shared/corpus/clean ../shared/corpus/degraded). Each setting runs three times;
# the best wall time and the largest peak resident set are reported.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(../shared/corpus/clean ../shared/corpus/degraded)
program=$build/readbarcodes
[ -x "$program" ] || { echo "no $program; build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }

pictures=$("$program" --fast --json --no-progress -j 2 "${folders[@]}" 2>/dev/null | wc -l || true)
echo "pictures: $pictures"
declare -A best
for jobs in 1 2; do
  best_wall=""; peak=0
  for round in 1 2 3; do
    log=$(mktemp)
    /usr/bin/time -v "$program" --json --no-progress -j "$jobs" "${folders[@]}" >/dev/null 2>"$log" || true
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$log")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    rm -f "$log"
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN {exit !(a < b)}'; then best_wall=$wall; fi
    [ "$rss" -gt "$peak" ] && peak=$rss
  done
  best[$jobs]=$best_wall
  printf -- '-j %s: %6.2f s  peak %6.1f MB\n' "$jobs" "$best_wall" "$(awk -v k="$peak" 'BEGIN {print k / 1024}')"
done
awk -v a="${best[2]}" -v b="${best[1]}" 'BEGIN {printf "-j 2 / -j 1: %.0f %%\n", 100 * a / b}'
