#!/bin/sh
# Module matrices (zint --dump) the locator's sampled grids are checked against.
set -e
cd "$(dirname "$0")"
zint -b AZTEC --vers=3 -d "compact, three layers" --dump > compact3.txt
zint -b AZTEC --vers=9 -d "full range, five layers: grid crossings at 16" --dump > full5.txt
zint -b AZTEC --vers=27 -d "$(seq 1 150 | tr '\n' ' ')" --dump > full23.txt
