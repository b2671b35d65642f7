#!/usr/bin/env bash
# Installs what is missing, checks layout and lint, builds and runs every test: the package and
# Python tests in a release build; the unit tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# in the clang build that also holds the fuzz targets, each then run for a short, fixed number of
# runs (at most a minute each) on its seed files; and the code that runs on several threads under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
started=$SECONDS
phase() { echo "== $1 (at $((SECONDS - started)) s)"; }

./scripts/install-deps.sh --test

phase "layers, layout and lint (includes one way, clang-format, clang-tidy)"
./scripts/check-layers.py
./scripts/check-style.sh

# The release build: the programs, the Python module, the benchmarks and the installed package,
# with the tests that need an uninstrumented build (the package and the Python module, which a
# sanitizer runtime cannot be loaded into). The unit tests run in the sanitizer build below.
phase "package and Python tests (release build)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DBARCODE_UNIT_TESTS=OFF >/dev/null
cmake --build build-test -j2
ctest --test-dir build-test --output-on-failure -j2

# One instrumented build serves the suite and the fuzz targets: every unit is compiled once.
phase "unit tests (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
# -O1 with line tables only: what sanitizers recommend, and a third quicker to build than -O2 -g.
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARCODE_SANITIZE=ON \
  -DBARCODE_FUZZ=ON -DBARCODE_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
cmake --build build-asan -j2
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2

phase "fuzz targets (short run)"
# Each target for at most FUZZ_RUNS executions or FUZZ_SECONDS, two at a time (one per core).
fuzz_one() {
  local target=$1 name work
  name=$(basename "$target")
  work=$(mktemp -d)
  cp fuzz/seeds/"$name"/* "$work"/ 2>/dev/null || true
  if "$target" -runs="${FUZZ_RUNS:-2000}" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=20 -seed=1 "$work" >"build-asan/$name.log" 2>&1; then
    rm -rf "$work"
    echo "$name: ok"
  else
    rm -rf "$work"
    tail -50 "build-asan/$name.log"
    echo "$name: FAILED"
    return 1
  fi
}
export -f fuzz_one
find build-asan/fuzz -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | sort | xargs -r -P 2 -I{} bash -c 'fuzz_one "$1"' _ {}

# ThreadSanitizer: the tests of what shares work among threads (the thorough scan's jobs, scans on
# several threads at once, readbarcodes -j), and the programs they run.
phase "threaded tests (ThreadSanitizer)"
# -O1 with line tables only: reports keep their file and line, the build is quicker.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARCODE_TSAN=ON -DBARCODE_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
cmake --build build-tsan -j2 --target test_scan test_cli
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j2 -R '^(RunJobs|ReadBarcode|MultiFormatReader|Scan|ReadBarcodesProgram|ReadBarcodeProgram|BatchOutput)'
# The WebAssembly build and the JavaScript package: the Node tests (the same symbols as the native
# program of the release build above, bad inputs, memory, the packed package) and the demo page in
# headless Chromium. Skipped only where Emscripten cannot be installed.
phase "web (WebAssembly build, Node and browser tests)"
if web/build.sh --test --deps-only; then
  web/build.sh --test
  READBARCODES="$PWD/build-test/readbarcodes" node --test web/test/
else
  echo "web: skipped: Emscripten could not be installed"
fi
phase "all tests passed"
