"""Round trips: zint draws symbols of every symbology and content kind, readbarcodes reads them back.

Every picture must give exactly its own symbol, with the encoder's content as text: a decoder change
that breaks a mode, a character set or a symbology's structure shows here at once. The contents are
random but fixed by the seed, so a failure reproduces from the zint command in its message.
"""

import json
import os
import random
import shutil
import subprocess

import pytest

GS = "\x1d"
SEED = 7
PER_KIND = 2


def gtin_check(digits):
    """The GS1 check digit of a digit string (weights 3 and 1 from the right)."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return str((10 - total % 10) % 10)


def upce_to_upca(upce7):
    """The 11 UPC-A digits (no check) of a UPC-E number system digit and six digits."""
    ns, d = upce7[0], upce7[1:]
    last = d[5]
    if last in "012":
        body = d[0:2] + last + "0000" + d[2:5]
    elif last == "3":
        body = d[0:3] + "00000" + d[3:5]
    elif last == "4":
        body = d[0:4] + "00000" + d[4]
    else:
        body = d[0:5] + "0000" + last
    return ns + body


def pick(rng, alphabet, low, high):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


DIGITS = "0123456789"
UPPER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
LOWER = UPPER.lower()
PRINTABLE = "".join(chr(c) for c in range(0x20, 0x7F))
LATIN1 = "".join(chr(c) for c in range(0xA0, 0x100))
KANJI = "日本語漢字点線面東京大阪"


def cases():
    """(name, zint arguments, format, text, add-on) for every symbology and content kind."""
    rng = random.Random(SEED)
    out = []

    def add(name, args, fmt, text, addon=""):
        out.append((name, args, fmt, text, addon))

    for i in range(PER_KIND):
        n = f"{i}"
        # QR codes and their smaller kin.
        add(f"qr_numeric{n}", ["-b", "QRCODE", "-d", pick(rng, DIGITS, 1, 40)], "QR_CODE", None)
        add(f"qr_alnum{n}", ["-b", "QRCODE", "-d", pick(rng, UPPER + DIGITS + " $%*+-./:", 1, 30)], "QR_CODE", None)
        add(f"qr_byte{n}", ["-b", "QRCODE", "-d", pick(rng, PRINTABLE, 1, 40)], "QR_CODE", None)
        add(f"qr_latin1{n}", ["-b", "QRCODE", "-d", pick(rng, LATIN1, 1, 10)], "QR_CODE", None)
        add(f"qr_kanji{n}", ["-b", "QRCODE", "-d", pick(rng, KANJI, 1, 8)], "QR_CODE", None)
        add(f"qr_eci{n}", ["-b", "QRCODE", "--eci=26", "-d", "Ωμέγα " + pick(rng, LOWER, 1, 5)], "QR_CODE", None)
        add(f"microqr{n}", ["-b", "MICROQR", "-d", pick(rng, UPPER + DIGITS, 1, 12)], "MICRO_QR", None)
        add(f"rmqr{n}", ["-b", "RMQR", "-d", pick(rng, PRINTABLE, 1, 20)], "RMQR", None)
        # Data Matrix encodations, ECI and GS1.
        add(f"dm_digits{n}", ["-b", "DATAMATRIX", "-d", pick(rng, DIGITS, 1, 40)], "DATA_MATRIX", None)
        add(f"dm_c40{n}", ["-b", "DATAMATRIX", "-d", pick(rng, UPPER + DIGITS + " ", 6, 30)], "DATA_MATRIX", None)
        add(f"dm_text{n}", ["-b", "DATAMATRIX", "-d", pick(rng, LOWER + " ", 6, 30)], "DATA_MATRIX", None)
        add(f"dm_printable{n}", ["-b", "DATAMATRIX", "-d", pick(rng, PRINTABLE, 1, 40)], "DATA_MATRIX", None)
        add(f"dm_latin1{n}", ["-b", "DATAMATRIX", "-d", pick(rng, LATIN1, 1, 10)], "DATA_MATRIX", None)
        add(f"dm_eci{n}", ["-b", "DATAMATRIX", "--eci=9", "-d", "Ωμέγα"], "DATA_MATRIX", "Ωμέγα")
        lot = pick(rng, UPPER + DIGITS, 1, 10)
        add(f"dm_gs1{n}", ["-b", "DATAMATRIX", "--gs1", "-d", f"[01]12345678901231[10]{lot}[21]7"],
            "DATA_MATRIX", f"0112345678901231" f"10{lot}{GS}217")
        # Aztec, PDF417, MicroPDF417, MaxiCode.
        add(f"aztec{n}", ["-b", "AZTEC", "-d", pick(rng, PRINTABLE, 1, 60)], "AZTEC", None)
        add(f"aztec_latin1{n}", ["-b", "AZTEC", "-d", pick(rng, LATIN1, 1, 10)], "AZTEC", None)
        add(f"aztec_init{n}", ["-b", "AZTEC", "--init", "-d", pick(rng, UPPER, 1, 10)], "AZTEC", None)
        add(f"pdf417{n}", ["-b", "PDF417", "-d", pick(rng, PRINTABLE, 1, 60)], "PDF417", None)
        add(f"pdf417_numeric{n}", ["-b", "PDF417", "-d", pick(rng, DIGITS, 14, 60)], "PDF417", None)
        add(f"pdf417_latin1{n}", ["-b", "PDF417", "-d", pick(rng, LATIN1, 1, 10)], "PDF417", None)
        add(f"micropdf417{n}", ["-b", "MICROPDF417", "-d", pick(rng, PRINTABLE, 1, 30)], "MICRO_PDF417", None)
        add(f"maxicode{n}", ["-b", "MAXICODE", "--mode=4", "-d", pick(rng, UPPER + DIGITS + " ", 1, 60)],
            "MAXICODE", None)
        # The linear symbologies.
        add(f"code128{n}", ["-b", "CODE128", "-d", pick(rng, PRINTABLE, 1, 20)], "CODE_128", None)
        add(f"code128_digits{n}", ["-b", "CODE128", "-d", pick(rng, DIGITS, 4, 30)], "CODE_128", None)
        batch = pick(rng, DIGITS, 1, 8)
        add(f"gs1_128{n}", ["-b", "GS1_128", "-d", f"[10]{batch}[21]{batch}"], "CODE_128", f"10{batch}{GS}21{batch}")
        add(f"code93{n}", ["-b", "CODE93", "-d", pick(rng, UPPER + DIGITS + "-. $/+%", 1, 20)], "CODE_93", None)
        add(f"code39{n}", ["-b", "CODE39", "-d", pick(rng, UPPER + DIGITS + "-. $/+%", 3, 20)], "CODE_39", None)
        itf = pick(rng, DIGITS, 3, 10) * 2
        add(f"itf{n}", ["-b", "C25INTER", "-d", itf], "ITF", itf)
        ean = pick(rng, DIGITS, 12, 12)
        add(f"ean13{n}", ["-b", "EANX", "-d", ean], "EAN_13", ean + gtin_check(ean))
        addon = pick(rng, DIGITS, 2, 2) if i % 2 == 0 else pick(rng, DIGITS, 5, 5)
        add(f"ean13_addon{n}", ["-b", "EANX", "-d", f"{ean}+{addon}"], "EAN_13", ean + gtin_check(ean), addon)
        ean8 = pick(rng, DIGITS, 7, 7)
        add(f"ean8{n}", ["-b", "EANX", "-d", ean8], "EAN_8", ean8 + gtin_check(ean8))
        upca = pick(rng, DIGITS, 11, 11)
        add(f"upca{n}", ["-b", "UPCA", "-d", upca], "UPC_A", upca + gtin_check(upca))
        # A product code (last digit 5-9, the digit before it not 0): every encoder takes it.
        upce = str(i % 2) + pick(rng, DIGITS, 4, 4) + rng.choice("123456789") + rng.choice("56789")
        add(f"upce{n}", ["-b", "UPCE", "-d", upce], "UPC_E", upce + gtin_check(upce_to_upca(upce)))
        codabar = rng.choice("ABCD") + pick(rng, DIGITS + "-$:/.+", 3, 12) + rng.choice("ABCD")
        add(f"codabar{n}", ["-b", "CODABAR", "-d", codabar], "CODABAR", codabar)
        gtin = pick(rng, DIGITS, 13, 13)
        for kind, zint_type in (("omni", "DBAR_OMN"), ("stacked", "DBAR_STK"), ("omnistacked", "DBAR_OMNSTK")):
            add(f"databar_{kind}{n}", ["-b", zint_type, "-d", gtin], "DATABAR", "01" + gtin + gtin_check(gtin))
        limited = str(rng.randint(0, 1)) + pick(rng, DIGITS, 12, 12)
        add(f"databar_limited{n}", ["-b", "DBAR_LTD", "-d", limited], "DATABAR_LIMITED",
            "01" + limited + gtin_check(limited))
        add(f"databar_expanded{n}", ["-b", "DBAR_EXP", "-d", f"[01]{gtin}{gtin_check(gtin)}[10]{batch}"],
            "DATABAR_EXPANDED", f"01{gtin}{gtin_check(gtin)}10{batch}")
    return out


CASES = cases()


@pytest.fixture(scope="module")
def readback(tmp_path_factory):
    """Draws every case with zint and reads all of them in one readbarcodes run."""
    if shutil.which("zint") is None:
        pytest.skip("zint is not installed")
    program = os.environ.get("READBARCODES")
    if not program:
        pytest.skip("READBARCODES is not set")
    folder = tmp_path_factory.mktemp("roundtrip")
    paths = {}
    for name, args, _fmt, _text, _addon in CASES:
        path = folder / f"{name}.png"
        draw = subprocess.run(["zint", "--notext", "--scale=2", "--whitesp=10", "--vwhitesp=10", "-o", str(path),
                               *args], capture_output=True, text=True)
        assert draw.returncode == 0, (args, draw.stderr)
        paths[name] = path
    run = subprocess.run([program, "--json", "-j", "2", *map(str, paths.values())], capture_output=True, text=True)
    assert run.returncode in (0, 1), run.stderr
    by_path = {}
    for line in run.stdout.splitlines():
        record = json.loads(line)
        by_path[record["path"]] = record.get("symbols", [])
    return {name: by_path.get(str(path)) for name, path in paths.items()}


def data_of(args):
    return args[args.index("-d") + 1]


@pytest.mark.parametrize("name,args,fmt,text,addon", CASES, ids=[c[0] for c in CASES])
def test_reads_back_exactly(readback, name, args, fmt, text, addon):
    symbols = readback[name]
    command = "zint --notext --scale=2 --whitesp=10 --vwhitesp=10 " + " ".join(args)
    expected = text if text is not None else data_of(args)
    assert symbols is not None, f"no output for {command}"
    assert [(s["format"], s["text"]) for s in symbols] == [(fmt, expected)], command
    assert symbols[0].get("addon", "") == addon, command
