#!/bin/sh
# Regenerates the module dumps the Aztec decoder tests read (zint 2.11.1): one file a symbol,
# rows of hexadecimal as `zint --dump` prints them.
set -e
cd "$(dirname "$0")"
d() { name=$1; shift; zint -b AZTEC --dump "$@" > "$name.txt"; }
d compact1_upper -d "ABC"
d compact2_punct -d "Hello, World! 123.45"
d compact3_mixed --vers=3 -d 'a@b\c~ Mixed: ok. Yes, 12,34'
d compact4_text --vers=4 -d "The quick brown fox jumps over the lazy dog 0123456789"
d full5_shifts --vers=9 -d 'lower UPPER lower U digits 42 x. Shift: Ab; end!'
d full15_words10 --vers=19 -d "Layers of ten-bit codewords, fifteen of them"
d full23_words12 --vers=27 -d "Twelve-bit codewords from twenty-three layers on"
d binary_short --binary --esc -d '\x80\x81\xFEbinary\xFF'
d binary_long --binary --esc -d 'AB\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9CD'
d controls --esc -d 'tab\there\r\nnul\x01\x1d\x7f^_`|~'
d eci_utf8 --eci=26 -d "Grüße, ΑΒΓ"
d eci_greek --eci=9 -d "ΑΒΓ αβγ"
d gs1 --gs1 -d "[01]09501101530003[10]ABC123[21]XYZ"
d structapp_id --structapp=2,3,ID42 -d "PART TWO"
d structapp_noid --structapp=1,2 -d "first"
d eci_cyrillic --eci=7 -d "Привет мир"
d eci_sjis --eci=20 -d "テスト漢字abc"
d eci_utf16le --eci=33 -d "UTF16 Ωmega"
d eci_utf32 --eci=34 -d "UTF32 y"
