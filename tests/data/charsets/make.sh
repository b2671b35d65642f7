#!/bin/sh
# Regenerates the pictures the character-set tests read (zint 2.11): byte content without an ECI,
# every ECI of the registry that earlier readers dropped, and an ECI that names no character set.
set -e
cd "$(dirname "$0")"
z() { name=$1; shift; zint --notext --scale=2 --whitesp=10 --vwhitesp=10 "$@" -o "$name.png" >/dev/null; }
z qr_degree -b QRCODE -d '°'
z qr_bytes_e681e5 -b QRCODE --binary --esc -d '\xE6\x81\xE5'
z qr_kanji_in_bytes -b QRCODE --secure=1 -d '司舵幔砧妄奚臉耆岨襁編学SgA褄碓'
z qr_sjis_bytes -b QRCODE --binary --esc -d '\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD'
z qr_eci33 -b QRCODE --eci=33 -d 'A1 Ωmega'
z qr_eci1000 -b QRCODE --binary --eci=1000 --esc -d 'A\xE9'
z microqr_degree -b MICROQR -d '°'
z rmqr_eci34 -b RMQR --eci=34 -d 'rMQR 😀'
z aztec_eci31 -b AZTEC --eci=31 -d 'GBK 丂乚'
z maxicode_eci35 -b MAXICODE --eci=35 -d 'UTF-32LE 😀'
z maxicode_eci1000 -b MAXICODE --binary --eci=1000 --esc -d 'A\xE9'
z pdf417_eci32 -b PDF417 --eci=32 -d 'GB18030 啊€'
z micropdf417_eci33 -b MICROPDF417 --eci=33 -d 'UTF-16LE Ωmega'
