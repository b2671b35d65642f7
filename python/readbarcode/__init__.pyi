import enum
import os
from typing import Any, Iterable, Optional, Sequence, Union

import numpy
import numpy.typing

__version__: str

class Format(enum.Enum):
    QR_CODE: Format
    DATA_MATRIX: Format
    CODE_128: Format
    CODE_93: Format
    CODE_39: Format
    ITF: Format
    EAN_13: Format
    EAN_8: Format
    UPC_A: Format
    UPC_E: Format
    CODABAR: Format
    DATABAR: Format
    DATABAR_LIMITED: Format
    DATABAR_EXPANDED: Format
    MICRO_QR: Format
    RMQR: Format
    PDF417: Format
    MICRO_PDF417: Format
    AZTEC: Format
    MAXICODE: Format
    GS1_COMPOSITE: Format
    DOTCODE: Format
    HAN_XIN: Format
    GRID_MATRIX: Format
    CODE_ONE: Format
    CODABLOCK_F: Format
    CODE_16K: Format
    CODE_49: Format
    USPS_IMB: Format
    POSTNET: Format
    PLANET: Format
    RM4SCC: Format
    KIX: Format
    AUSTRALIA_POST: Format
    JAPAN_POST: Format
    KOREA_POST: Format
    CODE_11: Format
    MSI_PLESSEY: Format
    PHARMACODE: Format
    TELEPEN: Format
    INDUSTRIAL_2_OF_5: Format
    MATRIX_2_OF_5: Format
    IATA_2_OF_5: Format
    DATALOGIC_2_OF_5: Format
    CODE_32: Format
    PZN: Format
    CHANNEL_CODE: Format
    @staticmethod
    def parse(name: str) -> Format: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class Symbol:
    @property
    def format(self) -> Format: ...
    @property
    def text(self) -> str: ...
    @property
    def bytes(self) -> bytes: ...
    @property
    def points(self) -> list[tuple[float, float]]: ...
    @property
    def orientation(self) -> int: ...
    @property
    def ec_level(self) -> str: ...
    @property
    def gs1(self) -> bool: ...
    @property
    def gs1_text(self) -> str: ...
    @property
    def gs1_elements(self) -> list[tuple[str, str]]: ...
    @property
    def gs1_error(self) -> str: ...
    @property
    def structured_append(self) -> Optional[tuple[int, Optional[int], str]]: ...
    @property
    def layers(self) -> int: ...
    @property
    def compact(self) -> bool: ...
    @property
    def rune(self) -> bool: ...
    @property
    def mode(self) -> int: ...
    @property
    def reader_init(self) -> bool: ...
    @property
    def composite_unread(self) -> bool: ...
    @property
    def metadata(self) -> dict[str, Any]: ...

class PictureError(ValueError): ...
class ScanTimeout(TimeoutError): ...

Image = Union[numpy.typing.NDArray[numpy.uint8], "PIL.Image.Image", str, os.PathLike[str], bytes, bytearray,
              memoryview]

def read(
    image: Image,
    formats: Optional[Iterable[Union[Format, str]]] = None,
    mode: str = "thorough",
    first: bool = False,
    inverted: Optional[bool] = None,
    *,
    pure: bool = False,
    character_set: str = "",
    max_symbols: int = 0,
    code39_check_digit: bool = False,
    code39_extended: bool = False,
    codabar_start_stop: bool = True,
    gs1: bool = False,
    ean_addons: Sequence[int] = (),
    itf_lengths: Sequence[int] = (),
    min_length: int = 3,
    timeout: float = 0.0,
    threads: int = 1,
) -> list[Symbol]: ...

def list_pictures(folder: str) -> list[str]:
    """The picture files under a folder, recursively, sorted by path, as readbarcodes reads them."""
    ...
