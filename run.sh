#!/usr/bin/env bash
# Usage: ./run.sh [IMAGE]
# Installs what is missing, builds both programs in Release and prints the barcode text of IMAGE
# (a bundled sample when none is given). IMAGE is taken relative to the caller's directory.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

"$here/scripts/install-deps.sh" >&2
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DBARCODE_TESTS=OFF -DBARCODE_BENCH=OFF >/dev/null
cmake --build "$here/build" --target readbarcode readbarcodes -j2 >/dev/null

exec "$here/build/readbarcode" "${1:-$here/samples/sample_qr.png}"
