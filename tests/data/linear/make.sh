#!/usr/bin/env bash
# Makes the fixtures of tests/Linear with zint 2.11: small symbols, two pixels a module, ten
# modules of quiet zone.
set -euo pipefail
cd "$(dirname "$0")"
z() { out=$1; shift; zint --scale=1 --height=16 --whitesp=10 --vwhitesp=4 -o "$out" "$@"; }
z code11_ck.png -b CODE11 -d 123-45
z code11_c.png -b CODE11 --vers=1 -d 9-87
z code11_none.png -b CODE11 --vers=2 -d 5050
z msi_mod10.png -b MSI_PLESSEY --vers=1 -d 80523
z msi_mod11ncr.png -b MSI_PLESSEY --vers=5 -d 4716
z msi_none.png -b MSI_PLESSEY -d 1234
z pharma_30.png -b PHARMA -d 30
z pharma_1234.png -b PHARMA -d 1234
z telepen.png -b TELEPEN -d 'Tel-1a'
z telepen_num.png -b TELEPEN_NUM -d 1234
z industrial.png -b C25IND -d 5678
z industrial_check.png -b C25IND --vers=1 -d 5678
z iata.png -b C25IATA -d 90210
z matrix.png -b C25STANDARD -d 13579
z datalogic_check.png -b C25LOGIC --vers=1 -d 2468
z code32.png -b CODE32 -d 12345678
z pzn.png -b PZN -d 1234562
z channel_3.png -b CHANNEL --vers=3 -d 7
z channel_8.png -b CHANNEL --vers=8 -d 7742862
