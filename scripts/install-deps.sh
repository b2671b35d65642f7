#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing. Idempotent.
set -euo pipefail

packages=(cmake make g++ pkg-config libgtest-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
          libpng-dev zlib1g-dev libjpeg62-turbo-dev libtiff-dev
          libgif-dev libwebp-dev libheif-dev libde265-0 help2man
          python3 python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pil)
if [ "${1:-}" = "--test" ]; then
  # pytest for the Python module, Dask for the cluster example.
  packages+=(python3-pytest python3-dask python3-distributed)
  # zint draws the symbols of the round-trip test.
  packages+=(zint)
fi
if [ "${1:-}" = "--test" ]; then
  # clang with its runtime for the fuzz targets; clang-format and clang-tidy for scripts/check-style.sh.
  packages+=(clang libclang-rt-14-dev clang-format clang-tidy-14)
  # ThreadSanitizer's runtime for the GCC build of the suite.
  packages+=(libtsan2)
fi
if [ "${1:-}" = "--bench" ]; then
  # What bench/compare-speed.sh measures against: the JPEG decoder alone and another reader.
  packages+=(hyperfine zbar-tools libjpeg-turbo-progs jq time)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
