"""Read QR Code, Data Matrix and one-dimensional barcodes in pictures.

    >>> import readbarcode
    >>> for symbol in readbarcode.read("label.png"):
    ...     print(symbol.format, symbol.text)

``read`` takes a numpy array, a Pillow image, a path or the bytes of a picture file and returns
a list of :class:`Symbol`; a picture without a symbol gives an empty list. Scans release the GIL,
so several threads read several pictures at once.
"""

import os

from ._readbarcode import (
    Format,
    PictureError,
    ScanOptions,
    ScanTimeout,
    Symbol,
    __version__,
    list_pictures,
    scan_bytes as _scan_bytes,
    scan_file as _scan_file,
    scan_pixels as _scan_pixels,
    PixelLayout as _PixelLayout,
)

__all__ = ["Format", "PictureError", "ScanTimeout", "Symbol", "list_pictures", "read", "__version__"]

_LAYOUTS = {1: _PixelLayout.GREY, 3: _PixelLayout.RGB, 4: _PixelLayout.RGBA}


def _format(value):
    return value if isinstance(value, Format) else Format.parse(str(value))


def _pixels(array):
    """The array as uint8 pixels packed within each row, and its layout; copied only if needed."""
    import numpy

    if array.dtype != numpy.uint8:
        raise TypeError(f"pixels must be uint8, not {array.dtype}")
    if array.ndim == 3 and array.shape[2] == 1:
        array = array[:, :, 0]
    if array.ndim not in (2, 3) or (array.ndim == 3 and array.shape[2] not in _LAYOUTS):
        raise ValueError(
            f"pixels must have the shape (height, width) or (height, width, 3 or 4), not {array.shape}")
    channels = 1 if array.ndim == 2 else array.shape[2]
    packed = array.strides[-1] == 1 and (array.ndim == 2 or array.strides[1] == channels)
    if not packed or array.strides[0] < 0:
        array = numpy.ascontiguousarray(array)
    return array, _LAYOUTS[channels]


def _pillow_pixels(image):
    """Pillow's pixels in a mode the scanner reads: grey, RGB or RGBA (transparency over white)."""
    import numpy

    mode = image.mode
    if mode == "1" or mode.startswith(("I", "F")):
        image = image.convert("L")
    elif mode in ("LA", "La", "PA", "RGBa") or (mode == "P" and "transparency" in image.info):
        image = image.convert("RGBA")
    elif mode not in ("L", "RGB", "RGBA"):
        image = image.convert("RGB")
    return numpy.asarray(image)


def read(image, formats=None, mode="thorough", first=False, inverted=None, *, pure=False,
         character_set="", max_symbols=0, code39_check_digit=False, code39_extended=False,
         codabar_start_stop=True, gs1=False, ean_addons=(), itf_lengths=(), min_length=3, timeout=0.0,
         threads=1):
    """Every barcode in a picture, top to bottom then left to right.

    image: a numpy uint8 array of shape (height, width) grey, (height, width, 3) RGB or
        (height, width, 4) RGBA, with any strides; a Pillow image; a path (str or os.PathLike)
        or the bytes of a picture file (BMP, PNG, JPEG, TIFF, ICO, ...), recognised by content.
    formats: Format values or names ("qr", "ean13", ...) to look for; None: every format.
    mode: "thorough" (every symbol, at any angle, scaled and inverted pictures) or "fast"
        (one pass, as the readbarcode program does).
    first: stop at the first symbol found.
    inverted: look for light symbols on a dark ground; None: only in thorough mode.
    pure: the picture holds one unrotated symbol and its quiet zone only.
    character_set: character set of byte content without an ECI; "": guessed.
    max_symbols: at most this many symbols; 0: every one.
    code39_check_digit, code39_extended, gs1: Code 39 check digit and full-ASCII; GS1 content.
    codabar_start_stop: Codabar text keeps its start and stop characters (A-D); False drops them.
    ean_addons: UPC/EAN must carry an add-on of one of these lengths (2, 5).
    itf_lengths: ITF lengths accepted; empty: the default ones.
    min_length: the fewest characters of a Code 39 (data characters of a Codabar) read; 1 reads
        every length.
    timeout: seconds before the scan gives up with ScanTimeout; 0: no limit.
    threads: a thorough scan of every symbol shares its work among this many threads, with the
        same result; 1: the calling thread only.

    Returns a list of Symbol. Raises PictureError (a ValueError) for a picture that cannot be
    loaded, ValueError for bad options or pixels, TypeError for an image of another type,
    ScanTimeout (a TimeoutError) when the timeout passes.
    """
    options = ScanOptions(
        formats=[_format(f) for f in formats] if formats is not None else [], mode=mode,
        first=first, inverted=inverted, pure=pure, character_set=character_set,
        max_symbols=max_symbols, code39_check_digit=code39_check_digit,
        code39_extended=code39_extended, codabar_start_stop=codabar_start_stop, gs1=gs1, ean_addons=list(ean_addons),
        itf_lengths=list(itf_lengths), min_length=min_length, timeout=timeout, threads=threads)
    if isinstance(image, (str, os.PathLike)):
        return _scan_file(os.fsdecode(image), options)
    if isinstance(image, (bytes, bytearray, memoryview)):
        return _scan_bytes(bytes(image), options)
    if hasattr(image, "__array_interface__") and hasattr(image, "getbands"):
        pixels, layout = _pixels(_pillow_pixels(image))
        return _scan_pixels(pixels, layout, options)
    if hasattr(image, "__array_interface__") or hasattr(image, "__array__"):
        import numpy

        pixels, layout = _pixels(numpy.asarray(image))
        return _scan_pixels(pixels, layout, options)
    raise TypeError(
        "image must be a numpy array, a Pillow image, a path or the bytes of a picture file, "
        f"not {type(image).__name__}")
