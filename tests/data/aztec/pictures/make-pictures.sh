#!/bin/sh
# The locator's fixture pictures, drawn by zint and turned, mirrored or warped by ImageMagick.
set -e
cd "$(dirname "$0")"
draw() { # name scale zint-arguments...
    name=$1 scale=$2; shift 2
    zint "$@" --scale="$scale" -o "/tmp/$name.png"
    convert "/tmp/$name.png" -colorspace Gray -bordercolor white -border 16 "$name.png"
}
draw compact2 2 -b AZTEC --vers=2 -d "LOCATE ME"
draw full9 1.5 -b AZTEC --vers=13 -d "full range, nine layers: the grid lines keep it on track"
convert full9.png -background white -rotate 33 +repage -colors 6 full9_rot33.png
draw compact4 2 -b AZTEC --vers=4 -d "mirrored and warped compact symbol"
convert compact4.png -flop -virtual-pixel white -distort Perspective \
    '0,0 10,4  85,0 80,0  85,85 85,85  0,85 0,80' mirrored_persp.png
rm compact4.png
draw rune200 3 -b AZRUNE -d 200
convert rune200.png -rotate 90 rune200.png
draw full3 1 -b AZTEC --vers=7 -d "small modules"
draw left 2 -b AZTEC -d "left symbol"
draw right 2 -b AZTEC --vers=6 -d "right symbol, full range"
convert left.png right.png -background white -gravity center +append +repage two_symbols.png
rm left.png right.png
# Symbols with rings or finders of their own: none is an Aztec symbol.
draw maxicode 2 -b MAXICODE -d "not an aztec symbol"
draw qr 2 -b QRCODE -d "not an aztec symbol"
convert maxicode.png qr.png -background white -gravity center +append +repage none.png
rm maxicode.png qr.png
# Blur thins the lone dark centre module; noise and blur together shake the ring edges.
zint -b AZTEC --vers=3 -d "blurred compact" --scale=1 -o /tmp/blur.png
convert /tmp/blur.png -colorspace Gray -bordercolor white -border 12 -resize 150% -blur 0x1.2 blurred.png
zint -b AZTEC --vers=4 -d "st3 11 123456789101112131415161718192021222324252627282930313233" --scale=1 -o /tmp/noisy.png
convert /tmp/noisy.png -colorspace Gray -bordercolor white -border 10 -resize 130% -blur 0x0.9 -background white \
    -rotate 12 -seed 11 -attenuate 0.5 +noise Gaussian -colors 16 noisy_blurred.png
