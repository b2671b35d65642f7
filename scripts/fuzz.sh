#!/usr/bin/env bash
# scripts/fuzz.sh TARGET|all SECONDS
# FUZZ_MAX_RUNS=N (optional) also stops each target after N executions.
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz when needed and runs each named target for SECONDS, at the lowest priority, on one
# core. Each target's corpus grows in build-fuzz/corpus/<target>/ (seeded from fuzz/seeds and the
# inputs scripts/make-fuzz-seeds.sh derives from the test pictures); findings are written to
# build-fuzz/findings/<target>/ and make the script fail. TARGET is a name such as fuzz_qr_grid
# (the fuzz_ prefix may be left out).
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 2 ] || { echo "usage: scripts/fuzz.sh TARGET|all SECONDS" >&2; exit 2; }
which="$1"
seconds="$2"
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBARCODE_FUZZ=ON -DBARCODE_SANITIZE=ON -DBARCODE_TESTS=OFF -DBARCODE_BENCH=OFF >/dev/null
cmake --build $build -j2 >/dev/null
[ -d $build/seeds-all ] || scripts/make-fuzz-seeds.sh

if [ "$which" = all ]; then
  targets=$(cd $build/fuzz && ls fuzz_* | sort)
else
  targets=fuzz_${which#fuzz_}
  [ -x "$build/fuzz/$targets" ] || { echo "no fuzz target $targets" >&2; exit 2; }
fi

failed=0
mkdir -p $build/logs
for target in $targets; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus")
  [ -d "fuzz/seeds/$target" ] && inputs+=("fuzz/seeds/$target")
  [ -d "$build/seeds-all/$target" ] && inputs+=("$build/seeds-all/$target")
  options=(-max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
           -artifact_prefix="$findings/")
  [ -f "fuzz/dicts/$target.dict" ] && options+=(-dict="fuzz/dicts/$target.dict")
  [ -n "${FUZZ_MAX_RUNS:-}" ] && options+=(-runs="$FUZZ_MAX_RUNS")
  log=$build/logs/$target.log
  if nice -n 19 "$build/fuzz/$target" "${options[@]}" "${inputs[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
    echo "$target: ok, $runs runs, $speed/s, $coverage"
  else
    echo "$target: FINDING (see $log and $findings/)"
    grep -m1 -A12 'ERROR\|runtime error\|deadly signal' "$log" || tail -20 "$log"
    failed=1
  fi
done
exit $failed
