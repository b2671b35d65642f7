#!/usr/bin/env bash
# Installs what is missing, checks layout and lint, builds and runs every test: the unit tests in a normal build, again
# under AddressSanitizer + UndefinedBehaviorSanitizer and again under ThreadSanitizer, then each
# fuzz target for a short, fixed number of runs (at most a minute each) on its seed files.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh --test

echo "== layout and lint (clang-format, clang-tidy)"
./scripts/check-style.sh

echo "== unit tests (release build)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-test -j2
ctest --test-dir build-test --output-on-failure -j2

echo "== unit tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARCODE_SANITIZE=ON -DBARCODE_BENCH=OFF >/dev/null
cmake --build build-asan -j2
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2

echo "== unit tests (ThreadSanitizer)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARCODE_TSAN=ON -DBARCODE_BENCH=OFF >/dev/null
cmake --build build-tsan -j2
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build-tsan --output-on-failure -j2

echo "== fuzz targets (short run)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBARCODE_FUZZ=ON -DBARCODE_SANITIZE=ON -DBARCODE_TESTS=OFF -DBARCODE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  cp fuzz/seeds/"$name"/* "$work"/ 2>/dev/null || true
  "$target" -runs="${FUZZ_RUNS:-2000}" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=65536 -rss_limit_mb=2048 -timeout=20 \
    -seed=1 "$work" >"build-fuzz/$name.log" 2>&1 || { tail -50 "build-fuzz/$name.log"; exit 1; }
  rm -rf "$work"
  echo "$name: ok"
done
echo "== all tests passed"
