#!/usr/bin/env bash
# Peak resident memory of the whole readbarcode process (GNU time -v, "Maximum resident set size")
# on the two 12-megapixel photos, against a limit of 32 MiB; builds nothing.
# Usage: bench/memory-peak.sh [PROGRAM] (default: build/readbarcode). The pictures are looked for
# in ../shared (or $SHARED_DIR); missing ones are skipped. Exit status 1 when any peak is over the
# limit, 2 when the program or GNU time is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/readbarcode}
limit_kib=$((32 * 1024))
[ -x "$program" ] || { echo "no $program; build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 2; }
shared=${SHARED_DIR:-../shared}
pictures=("$shared/realworld/quagga2/code_39/image-011.jpg" "$shared/perf/none_12mp.jpg")
over=0; measured=0
for picture in "${pictures[@]}"; do
  if [ ! -f "$picture" ]; then echo "skipped (missing): $picture"; continue; fi
  log=$(mktemp)
  /usr/bin/time -v "$program" "$picture" >/dev/null 2>"$log" || true
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  rm -f "$log"
  [ -n "$peak" ] || { echo "no measure for $picture" >&2; over=1; continue; }
  measured=$((measured + 1))
  verdict=ok
  if [ "$peak" -gt "$limit_kib" ]; then verdict=OVER; over=1; fi
  printf '%-50s peak %6d KiB (%5.1f MiB), limit %d KiB (32 MiB): %s\n' "$picture" "$peak" \
    "$(awk -v k="$peak" 'BEGIN {printf "%.1f", k / 1024}')" "$limit_kib" "$verdict"
done
[ "$measured" -gt 0 ] || echo "no picture measured"
exit $over
