#!/usr/bin/env bash
# Writes the JPEG fixtures coded in several scans (progressive, with low bits never refined so that
# libjpeg smooths the blocks, in grey, and sequential with one scan per component), and a
# progressive one cut short. A 203 x 157 picture of gradients, stripes, shapes and noise, so that
# the blocks hold many coefficients and the edge blocks are partial. Needs cjpeg. Run from this folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/src.ppm" <<'PY'
import math, sys
w, h, x = 203, 157, 12345
out = bytearray()
for j in range(h):
    for i in range(w):
        x = (x * 1103515245 + 12345) & 0x7fffffff
        n = (x >> 16) % 23 - 11
        r = 128 + 100 * math.sin(i / 17.0) + (60 if (i // 24 + j // 24) % 2 else -40)
        g = 128 + 90 * math.cos(j / 11.0 + i / 29.0)
        b = (i * 255) // w if j < h // 2 else (j * 255) // h
        if 60 < i < 140 and 40 < j < 90: r, g, b = 20, 20, 20
        if (i - 200) ** 2 + (j - 120) ** 2 < 900: r, g, b = 250, 240, 30
        out += bytes(max(0, min(255, int(v + n))) for v in (r, g, b))
open(sys.argv[1], 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + out)
PY
printf '0,1,2: 0-0, 0, 1;\n0: 1-5, 0, 2;\n2: 1-63, 0, 1;\n1: 1-63, 0, 1;\n0: 6-63, 0, 2;\n0: 1-63, 2, 1;\n' > "$work/unrefined.scans"
printf '0: 0-63, 0, 0;\n1: 0-63, 0, 0;\n2: 0-63, 0, 0;\n' > "$work/sequential.scans"
cjpeg -progressive -quality 70 "$work/src.ppm" > jpeg_progressive_large.jpg
cjpeg -quality 70 -scans "$work/unrefined.scans" "$work/src.ppm" > jpeg_progressive_unrefined.jpg
cjpeg -quality 70 -sample 1x1 -scans "$work/sequential.scans" "$work/src.ppm" > jpeg_sequential_scans.jpg
cjpeg -grayscale -progressive -quality 70 "$work/src.ppm" > jpeg_progressive_grey.jpg
head -c 4200 jpeg_progressive_large.jpg > ../bad_input/jpeg_progressive_truncated.jpg
