#!/usr/bin/env bash
# How the batch program's fixtures were made (ImageMagick and qrencode), from corpus pictures.
set -euo pipefail
cd "$(dirname "$0")"
corpus=${1:-../../../../shared/corpus/clean}
cp "$corpus/qr_alnum_v2_M.png" folder/b_qr.png
cp "$corpus/c39_check.png" folder/d_c39.PNG
cp "$corpus/ean8.png" folder/sub/a_ean8.png
convert -size 60x40 xc:white folder/c_blank.png
convert "$corpus/qr_alnum_v2_M.png" kinds/qr.webp
convert "$corpus/qr_alnum_v2_M.png" kinds/qr.gif
convert "$corpus/qr_alnum_v2_M.png" -quality 90 kinds/qr.heic
convert "$corpus/ean8.png" "$corpus/qr_alnum_v2_M.png" kinds/two_pages.tif
printf 'a,b\nc\xff\xfed' | qrencode -8 -s 4 -o escaping_qr.png
convert -size 400x400 xc:white -fill black -draw "rectangle 100,100 110,300" \
  -draw "rectangle 120,100 122,300" -draw "rectangle 130,100 140,300" bars.png
