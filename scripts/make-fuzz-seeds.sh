#!/usr/bin/env bash
# Turns the test pictures (tests/data and, when present, ../shared/corpus) into seed inputs for
# every fuzz target, in build-fuzz/seeds-all/<target>/. With --commit it also refreshes the small
# committed seed sets fuzz/seeds/<target>/: libFuzzer's merge keeps the inputs that add coverage,
# of those at most 8 files of at most 4 KB each.
# Needs the fuzz build (scripts/fuzz.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
out=$build/seeds-all
[ -x $build/fuzz/make_fuzz_seeds ] || { echo "build the fuzz targets first (scripts/fuzz.sh)" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"

sources=(tests/data)
[ -d ../shared/corpus ] && sources+=(../shared/corpus)
mapfile -t pictures < <(find "${sources[@]}" -type f \( -iname '*.png' -o -iname '*.jpg' -o -iname '*.jpeg' \
  -o -iname '*.bmp' -o -iname '*.tif' -o -iname '*.tiff' -o -iname '*.ico' \) | sort)
$build/fuzz/make_fuzz_seeds "$out" "${pictures[@]}"

# The picture loaders take the files themselves; the load-and-scan target a leading extension byte.
copy_pictures() { # target, find name patterns...
  local target=$1; shift
  mkdir -p "$out/$target"
  find "${sources[@]}" -type f \( "$@" \) -size -64k -print0 | while IFS= read -r -d '' file; do
    cp "$file" "$out/$target/$(basename "$file" | tr . _)"
  done
}
copy_pictures fuzz_picture_bmp -iname '*.bmp'
copy_pictures fuzz_picture_ico -iname '*.ico'
copy_pictures fuzz_picture_png -iname '*.png'
copy_pictures fuzz_picture_jpeg -iname '*.jpg' -o -iname '*.jpeg'
copy_pictures fuzz_picture_tiff -iname '*.tif' -o -iname '*.tiff'
copy_pictures fuzz_picture_gif -iname '*.gif'
copy_pictures fuzz_picture_webp -iname '*.webp'
copy_pictures fuzz_picture_heif -iname '*.heic' -o -iname '*.heif' -o -iname '*.avif'

if [ "${1:-}" = --commit ]; then
  for dir in "$out"/*/; do
    target=$(basename "$dir")
    [ -x "$build/fuzz/$target" ] || continue
    small=$(mktemp -d)
    find "$dir" -type f -size -4097c -exec cp {} "$small"/ \;
    kept=$(mktemp -d)
    "$build/fuzz/$target" -merge=1 -rss_limit_mb=2048 -timeout=20 "$kept" "$small" >/dev/null 2>&1
    rm -rf "fuzz/seeds/$target"
    mkdir -p "fuzz/seeds/$target"
    # The largest first (they carry the most structure), under the name of the picture they came from.
    ls -S "$kept" | head -8 | while read -r hash; do
      for file in "$small"/*; do
        if cmp -s "$file" "$kept/$hash"; then cp "$file" "fuzz/seeds/$target/"; break; fi
      done
    done
    rm -rf "$small" "$kept"
    echo "$target: $(ls "fuzz/seeds/$target" | wc -l) seeds"
  done
fi
