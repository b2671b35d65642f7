#!/usr/bin/env python3
"""Harvest the bar-space patterns of the PDF417 codewords from zint symbols.

The patterns of the 929 codewords in the clusters 0, 3 and 6 are a fixed table that no formula
gives. This script makes symbols whose codewords it knows and reads each codeword's 17 modules
from `zint --dump`:
- data: numeric compaction; a group of 44 digits after the 902 latch is "1" followed by the digits
  read as a base-900 number, so choosing the digits chooses 15 codewords (14 freely);
- error correction: computed here over GF(929) (generator roots 3^1..3^k), which also gives the
  values 900..928 that data cannot hold;
- row indicators: their values follow from rows, columns and EC level.
Every pattern is checked (4 bars, 4 spaces, 17 modules, bars 1..6, cluster rule) and every value
seen twice must agree. Writes barcode/Pdf417/Pdf417PatternTable.inc.
"""
import os
import random
import subprocess
import sys

MOD = 929


def ec_codewords(data, k):
    g = [1]
    p = 3
    for _ in range(k):
        # g *= (x - p)
        ng = g + [0]
        for i in range(len(g)):
            ng[i + 1] = (ng[i + 1] - p * g[i]) % MOD
        g = ng
        p = p * 3 % MOD
    # remainder of data * x^k divided by g (monic)
    rem = list(data) + [0] * k
    for i in range(len(data)):
        c = rem[i]
        if c:
            for j in range(1, k + 1):
                rem[i + j] = (rem[i + j] - c * g[j]) % MOD
    r = rem[len(data):]
    return [(-x) % MOD for x in r]


def run_zint(digits, cols, secure):
    out = subprocess.run(["zint", "-b", "PDF417", "--cols=%d" % cols, "--secure=%d" % secure,
                          "--dump", "-d", digits], capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.split("\n"):
        line = line.strip()
        if not line:
            continue
        rows.append("".join("{:08b}".format(int(h, 16)) for h in line.split()))
    # zint widens the symbol when the rows would pass 90: take the columns from the width
    width = rows[0].rindex("1") + 1
    return [r[:width] for r in rows], (width - 1) // 17 - 4


def widths(bits):
    w = []
    prev = None
    for b in bits:
        if b == prev:
            w[-1] += 1
        else:
            w.append(1)
            prev = b
    return w


def check_pattern(bits, cluster):
    if len(bits) != 17 or bits[0] != "1" or bits[-1] != "0":
        return False
    w = widths(bits)
    if len(w) != 8 or max(w) > 6:
        return False
    return (w[0] - w[2] + w[4] - w[6] + 9) % 9 == cluster


def main():
    rng = random.Random(417)
    table = {}  # (cluster, value) -> pattern string
    conflicts = 0

    def record(cluster, value, bits):
        nonlocal conflicts
        if not check_pattern(bits, cluster):
            raise SystemExit("bad pattern %s for value %d cluster %d" % (bits, value, cluster))
        key = (cluster, value)
        if key in table and table[key] != bits:
            conflicts += 1
            raise SystemExit("conflict for %s: %s vs %s" % (key, table[key], bits))
        table[key] = bits

    tries = 0
    while tries < 400:
        missing = [(c, v) for c in (0, 3, 6) for v in range(MOD) if (c, v) not in table]
        if not missing:
            break
        tries += 1
        cols = rng.choice([1, 2, 3, 4, 5, 7, 10, 13])
        secure = rng.choice([3, 4, 5])
        groups = rng.randint(2, 6)
        wanted_data = []
        digits = ""
        for _ in range(groups):
            lead = rng.randint(437, 874)
            free = [rng.randrange(900) for _ in range(14)]
            # prefer values still missing
            miss_vals = [v for (c, v) in missing if v < 900]
            for i in range(14):
                if miss_vals and rng.random() < 0.7:
                    free[i] = rng.choice(miss_vals)
            cws = [lead] + free
            n = 0
            for c in cws:
                n = n * 900 + c
            s = str(n)
            if len(s) != 45 or s[0] != "1":
                continue
            digits += s[1:]
            wanted_data += cws
        if not digits:
            continue
        rows, cols = run_zint(digits, cols, secure)
        nrows = len(rows)
        k = 2 ** (secure + 1)
        total = nrows * cols
        ndata = total - k
        data = [ndata, 902] + wanted_data
        if len(data) > ndata:
            raise SystemExit("unexpected layout")
        data += [900] * (ndata - len(data))
        cws = data + ec_codewords(data, k)
        for r, bits in enumerate(rows):
            cluster = (r % 3) * 3
            if bits[:17] != "11111111010101000":
                raise SystemExit("no start pattern")
            base = 30 * (r // 3)
            if cluster == 0:
                left, right = base + (nrows - 1) // 3, base + cols - 1
            elif cluster == 3:
                left, right = base + secure * 3 + (nrows - 1) % 3, base + (nrows - 1) // 3
            else:
                left, right = base + cols - 1, base + secure * 3 + (nrows - 1) % 3
            record(cluster, left, bits[17:34])
            record(cluster, right, bits[34 + 17 * cols:51 + 17 * cols])
            for c in range(cols):
                record(cluster, cws[r * cols + c], bits[34 + 17 * c:51 + 17 * c])
    missing = [(c, v) for c in (0, 3, 6) for v in range(MOD) if (c, v) not in table]
    print("symbols:", tries, "known:", len(table), "missing:", missing, file=sys.stderr)
    # every pattern distinct within a cluster
    for c in (0, 3, 6):
        pats = [table[(c, v)] for v in range(MOD) if (c, v) in table]
        if len(set(pats)) != len(pats):
            raise SystemExit("duplicate patterns in cluster %d" % c)

    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "barcode", "Pdf417",
                       "Pdf417PatternTable.inc")
    with open(out, "w") as f:
        f.write("// Generated by scripts/harvest-pdf417-patterns.py from symbols drawn by zint; do not edit.\n")
        f.write("// kPatterns[cluster / 3][codeword]: the 17 modules, first module the most significant bit,\n")
        f.write("// 0 when unknown.\n")
        f.write("constexpr uint32_t kPatterns[3][929] = {\n")
        for c in (0, 3, 6):
            f.write("    {\n")
            vals = [int(table[(c, v)], 2) if (c, v) in table else 0 for v in range(MOD)]
            for i in range(0, MOD, 8):
                f.write("        " + " ".join("0x%05x," % x for x in vals[i:i + 8]) + "\n")
            f.write("    },\n")
        f.write("};\n")
        f.write("// Per cluster, the codewords ordered by pattern, for the reverse look-up.\n")
        f.write("constexpr uint16_t kByPattern[3][929] = {\n")
        for c in (0, 3, 6):
            f.write("    {\n")
            order = sorted(range(MOD), key=lambda v: int(table.get((c, v), "0"), 2))
            for i in range(0, MOD, 12):
                f.write("        " + " ".join("%d," % x for x in order[i:i + 12]) + "\n")
            f.write("    },\n")
        f.write("};\n")
    print("wrote", out, file=sys.stderr)


if __name__ == "__main__":
    main()
