#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR PICTURE EXPECTED_LINE
# Installs the build into a temporary prefix, then builds two consumer programs against that
# prefix alone, one through find_package and one through pkg-config, and runs each on PICTURE.
set -euo pipefail
build="$1"; picture="$2"; expected="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in include/readbarcode/barcode/ReadBarcode.h include/readbarcode/picture/Picture.h \
         lib/cmake/ReadBarcode/ReadBarcodeConfig.cmake lib/cmake/ReadBarcode/ReadBarcodeConfigVersion.cmake \
         lib/pkgconfig/readbarcode.pc bin/readbarcode bin/readbarcodes share/man/man1/readbarcode.1; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# Only the public headers: the engine's stay inside the library.
extra=$(find "$prefix/include" -name '*.h' | grep -v -e '/barcode/ReadBarcode.h$' -e '/picture/Picture.h$' || true)
[ -z "$extra" ] || { echo "internal headers installed: $extra"; exit 1; }

check() {
  local name="$1" output
  output="$("$2" "$picture")"
  [ "$output" = "$expected" ] || { echo "$name printed '$output', expected '$expected'"; exit 1; }
  echo "$name: $output"
}

echo "== find_package"
cmake -S "$here/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
check find_package "$work/cmake/consumer"

echo "== pkg-config"
static=""
ls "$prefix"/lib/libreadbarcode.so* >/dev/null 2>&1 || static="--static"
# libheif is opened at run time: a static link must not need it (nor its codecs and libnuma, which
# only the development packages of libheif's own dependencies provide).
libs="$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --libs --static readbarcode)"
case "$libs" in *heif* | *numa*) echo "static link line names libheif: $libs"; exit 1 ;; esac
# shellcheck disable=SC2046
c++ -std=c++20 "$here/consumer/consumer.cpp" -o "$work/pkgconfig-consumer" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs $static readbarcode) \
  -Wl,-rpath,"$prefix/lib"
check pkg-config "$work/pkgconfig-consumer"
