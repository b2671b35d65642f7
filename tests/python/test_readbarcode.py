"""The Python module readbarcode: every kind of input, results equal to readbarcodes --json,
errors, threads."""

import concurrent.futures
import io
import pathlib
import time

import numpy
import pytest
from PIL import Image

import readbarcode
from conftest import CORPUS, DATA, SAMPLE, readbarcodes_parsed

SAMPLE_TEXT = readbarcode.read(SAMPLE)[0].text if SAMPLE.exists() else None


def grey():
    return numpy.asarray(Image.open(SAMPLE).convert("L"))


def rgb():
    return numpy.asarray(Image.open(SAMPLE).convert("RGB"))


def rgba():
    return numpy.asarray(Image.open(SAMPLE).convert("RGBA"))


def padded(pixels):
    """The same pixels inside a larger buffer: rows are further apart than a row's width."""
    canvas = numpy.full((pixels.shape[0] + 7, pixels.shape[1] + 13) + pixels.shape[2:], 255, numpy.uint8)
    canvas[3:3 + pixels.shape[0], 5:5 + pixels.shape[1]] = pixels
    return canvas[3:3 + pixels.shape[0], 5:5 + pixels.shape[1]]


def every_other(pixels):
    """A view taking every other pixel of a twice-enlarged picture: not packed within a row."""
    return numpy.repeat(numpy.repeat(pixels, 2, axis=0), 2, axis=1)[::2, ::2]


def transparent_over_white():
    """Black modules are opaque, white ones fully transparent black: alpha must be laid over white."""
    pixels = rgba().copy()
    white = pixels[:, :, 0] > 127
    pixels[white] = (0, 0, 0, 0)
    return pixels


INPUTS = {
    "numpy grey": grey,
    "numpy grey (h, w, 1)": lambda: grey()[:, :, None],
    "numpy RGB": rgb,
    "numpy RGBA": rgba,
    "numpy RGBA alpha over white": transparent_over_white,
    "numpy grey rows apart": lambda: padded(grey()),
    "numpy RGB rows apart": lambda: padded(rgb()),
    "numpy grey strided columns": lambda: every_other(grey()),
    "numpy RGB strided columns": lambda: every_other(rgb()),
    "numpy BGR channel view": lambda: rgb()[:, :, ::-1],
    "numpy Fortran order": lambda: numpy.asfortranarray(rgb()),
    "Pillow L": lambda: Image.open(SAMPLE).convert("L"),
    "Pillow RGB": lambda: Image.open(SAMPLE).convert("RGB"),
    "Pillow RGBA": lambda: Image.open(SAMPLE).convert("RGBA"),
    "Pillow 1-bit": lambda: Image.open(SAMPLE).convert("1"),
    "Pillow palette": lambda: Image.open(SAMPLE).convert("P"),
    "path str": lambda: str(SAMPLE),
    "path pathlib": lambda: SAMPLE,
    "bytes": lambda: SAMPLE.read_bytes(),
    "bytearray": lambda: bytearray(SAMPLE.read_bytes()),
    "memoryview": lambda: memoryview(SAMPLE.read_bytes()),
}


@pytest.mark.parametrize("kind", INPUTS)
def test_every_input_kind_reads_the_sample(kind):
    symbols = readbarcode.read(INPUTS[kind]())
    assert [(s.format, s.text) for s in symbols] == [(readbarcode.Format.QR_CODE, SAMPLE_TEXT)]
    assert SAMPLE_TEXT


def test_a_jpeg_in_bytes_is_recognised_by_content():
    buffer = io.BytesIO()
    Image.open(SAMPLE).convert("RGB").save(buffer, "JPEG", quality=95)
    assert [s.text for s in readbarcode.read(buffer.getvalue())] == [SAMPLE_TEXT]


def test_results_equal_readbarcodes_json():
    expected = readbarcodes_parsed(CORPUS)
    assert len(expected) == len(CORPUS)
    found = 0
    for path, line in zip(CORPUS, expected):
        symbols = readbarcode.read(path)
        got = [{"format": s.format.name, "text": s.text, "points": [list(p) for p in s.points],
                "orientation": s.orientation, "ec_level": s.ec_level,
                "symbology_identifier": s.metadata.get("symbology_identifier", ""),
                "addon": s.metadata.get("addon", "")} for s in symbols]
        want = [{"ec_level": "", "symbology_identifier": "", "addon": "", **{
            k: v for k, v in s.items() if k in ("format", "text", "points", "orientation", "ec_level",
                                                "symbology_identifier", "addon")}} for s in line["symbols"]]
        assert got == want, path.name
        found += len(got)
    assert found >= len(CORPUS) - 1


def test_options_reach_the_scan():
    ean = next(p for p in CORPUS if p.name.startswith("ean13"))
    assert readbarcode.read(ean, formats=[readbarcode.Format.QR_CODE]) == []
    assert [s.format for s in readbarcode.read(ean, formats=["ean13"])] == [readbarcode.Format.EAN_13]
    assert readbarcodes_parsed([ean], "--fast")[0]["symbols"][0]["text"] == readbarcode.read(ean, mode="fast")[0].text
    # A QR code and an EAN-13 in one picture; first=True stops after one.
    pair = DATA / "thorough" / "qr_and_ean13.png"
    assert sorted(s.format.name for s in readbarcode.read(pair)) == ["EAN_13", "QR_CODE"]
    assert len(readbarcode.read(pair, first=True)) == 1
    # Light modules on a dark ground are only read when inversion is tried.
    inverted = 255 - grey()
    assert readbarcode.read(inverted, inverted=False) == []
    assert [s.text for s in readbarcode.read(inverted, inverted=True)] == [SAMPLE_TEXT]


def test_symbol_fields_and_repr():
    symbol = readbarcode.read(SAMPLE)[0]
    assert isinstance(symbol.bytes, bytes) and symbol.bytes
    assert len(symbol.points) >= 3 and all(isinstance(x, float) for p in symbol.points for x in p)
    assert symbol.ec_level in ("L", "M", "Q", "H")
    assert 0 <= symbol.orientation < 360
    assert symbol.metadata["symbology_identifier"].startswith("]Q")
    assert repr(symbol).startswith(f"Symbol(format=Format.QR_CODE, text={SAMPLE_TEXT!r}, points=[(")
    assert readbarcode.Format.EAN_13.name == "EAN_13"
    assert readbarcode.Format.parse("upc-a") == readbarcode.Format.UPC_A
    ean = next(p for p in CORPUS if p.name.startswith("ean13_addon5"))
    assert len(readbarcode.read(ean)[0].metadata["addon"]) == 5


def test_gs1_content_and_its_fields():
    symbol, = readbarcode.read(DATA / "gs1" / "gs1_qr.png")
    assert symbol.gs1 is True
    assert symbol.gs1_text == "(01)09506000134352(10)AB%12(21)Q7"
    assert symbol.gs1_elements == [("01", "09506000134352"), ("10", "AB%12"), ("21", "Q7")]
    assert symbol.gs1_error == ""
    assert symbol.metadata["symbology_identifier"] == "]Q3"
    bad, = readbarcode.read(DATA / "gs1" / "gs1_bad_dm.png")
    assert bad.gs1 and bad.gs1_elements == [("01", "09506000134353"), ("17", "201332")]
    assert bad.gs1_error == "(01) check digit is 3, not 2; (17) bad date 201332"
    plain = readbarcode.read(SAMPLE)[0]
    assert (plain.gs1, plain.gs1_text, plain.gs1_elements, plain.gs1_error) == (False, "", [], "")


def test_reader_initialisation_is_marked():
    symbol, = readbarcode.read(DATA / "thorough" / "init_pdf417.png")
    assert (symbol.format, symbol.text, symbol.reader_init) == (readbarcode.Format.PDF417, "PROGRAM 42", True)
    assert readbarcodes_parsed([DATA / "thorough" / "init_pdf417.png"])[0]["symbols"][0]["reader_init"] is True
    assert readbarcode.read(SAMPLE)[0].reader_init is False


def test_no_symbol_is_an_empty_list():
    assert readbarcode.read(numpy.full((40, 60), 255, numpy.uint8)) == []
    assert readbarcode.read(next(p for p in CORPUS if p.name == "checker.png")) == []


ERRORS = [
    ("missing file", lambda: readbarcode.read("/nonexistent/picture.png"), readbarcode.PictureError,
     "No such file or directory"),
    ("folder", lambda: readbarcode.read(SAMPLE.parent), readbarcode.PictureError, "is a directory"),
    ("unknown bytes", lambda: readbarcode.read(b"not a picture"), readbarcode.PictureError, "unknown picture kind"),
    ("damaged PNG", lambda: readbarcode.read(SAMPLE.read_bytes()[:60]), readbarcode.PictureError, "damaged"),
    ("float pixels", lambda: readbarcode.read(numpy.zeros((10, 10))), TypeError, "uint8"),
    ("two channels", lambda: readbarcode.read(numpy.zeros((10, 10, 2), numpy.uint8)), ValueError, "shape"),
    ("one dimension", lambda: readbarcode.read(numpy.zeros(10, numpy.uint8)), ValueError, "shape"),
    ("empty pixels", lambda: readbarcode.read(numpy.zeros((0, 10), numpy.uint8)), ValueError, "positive"),
    ("other type", lambda: readbarcode.read(42), TypeError, "not int"),
    ("bad mode", lambda: readbarcode.read(SAMPLE, mode="slow"), ValueError, "mode"),
    ("bad format", lambda: readbarcode.read(SAMPLE, formats=["pdf418"]), ValueError, "unknown format 'pdf418'"),
    ("bad add-on", lambda: readbarcode.read(SAMPLE, ean_addons=[3]), ValueError, "EAN add-on lengths are 2 and 5"),
    ("negative symbols", lambda: readbarcode.read(SAMPLE, max_symbols=-1), ValueError, "must not be negative"),
    ("bad timeout", lambda: readbarcode.read(SAMPLE, timeout=float("nan")), ValueError, "timeout"),
    ("no thread", lambda: readbarcode.read(SAMPLE, threads=0), ValueError, "threads must be at least 1"),
]


@pytest.mark.parametrize("name,call,error,message", ERRORS, ids=[e[0] for e in ERRORS])
def test_errors_carry_the_library_message(name, call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_picture_error_is_a_value_error():
    assert issubclass(readbarcode.PictureError, ValueError)
    assert issubclass(readbarcode.ScanTimeout, TimeoutError)


def test_a_scan_shared_among_threads_reads_the_same():
    for picture in [p for p in CORPUS if p.name != "checker.png"][:4]:
        def described(threads):
            return [(s.format, s.text, s.orientation, list(s.points))
                    for s in readbarcode.read(picture, threads=threads)]
        assert described(2) == described(1), picture


def test_four_threads_on_different_pictures():
    pictures = [p for p in CORPUS if p.name != "checker.png"][:4] * 3
    alone = {p: [(s.format, s.text) for s in readbarcode.read(p)] for p in pictures}
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda p: [(s.format, s.text) for s in readbarcode.read(p)], pictures))
    assert together == [alone[p] for p in pictures]
    assert all(together)


def test_gil_released_report_two_threads_against_one(record_property):
    """Reports how much faster two threads read a batch than one; timing is reported, not asserted."""
    # The sample enlarged to about 1000 x 1000 pixels, so each scan takes a while.
    batch = [numpy.repeat(numpy.repeat(grey(), 5, axis=0), 5, axis=1)] * 16

    def elapsed(threads):
        start = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            results = list(pool.map(readbarcode.read, batch))
        assert all(len(r) == 1 for r in results)
        return time.perf_counter() - start

    one, two = elapsed(1), elapsed(2)
    record_property("one_thread_s", one)
    record_property("two_threads_s", two)
    print(f"\n16 thorough scans: 1 thread {one:.3f} s, 2 threads {two:.3f} s, speed-up {one / two:.2f}x")


def test_version_is_the_programs_version():
    import os
    import subprocess

    program = os.environ.get("READBARCODES")
    if not program:
        pytest.skip("READBARCODES is not set")
    version = subprocess.run([program, "--version"], capture_output=True, text=True).stdout.split()[-1]
    assert readbarcode.__version__ == version and version.count(".") == 2


def test_list_pictures_takes_picture_files_only(tmp_path):
    (tmp_path / "b").mkdir()
    for name in ("b/z.PNG", "a.jpg", "notes.txt", "README.md", "c.tiff"):
        (tmp_path / name).write_bytes(b"")
    listed = readbarcode.list_pictures(str(tmp_path))
    assert listed == [str(tmp_path / name) for name in ("a.jpg", "b/z.PNG", "c.tiff")]
    with pytest.raises(readbarcode.PictureError):
        readbarcode.list_pictures(str(tmp_path / "missing"))
