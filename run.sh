#!/usr/bin/env bash
# Usage: ./run.sh [IMAGE]
# Installs what is missing, builds in Release and prints the barcode text of IMAGE
# (a bundled sample when none is given).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBARCODE_TESTS=OFF -DBARCODE_BENCH=OFF >/dev/null
cmake --build build --target readbarcode -j2 >/dev/null

image="${1:-samples/sample_qr.png}"
exec ./build/readbarcode "$image"
