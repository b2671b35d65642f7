#pragma once
// Whether a read along a row is a symbol of its own: light quiet zones beside its end guards, and
// bars and spaces of one module size between them.

#include <cstdint>
#include <optional>
#include <vector>

#include "barcode/Common/BitArray.h"
#include "barcode/ReadBarcode.h"

namespace barcode::linescan {

// EAN-8 and UPC-E fit inside the bars of a longer UPC/EAN symbol: they are taken only with five
// light modules on each side, which no digit of a longer symbol leaves.
bool wideQuietZones(const TBitArray& row, Format format, float left, float right);

// A read stands only as a whole symbol: the bars and spaces between its ends fit one module size,
// and a quiet zone follows each end guard at once. Bars that go on past an end with the same module
// size make the read a part of something longer (another symbology, the modules of a
// two-dimensional symbol), and a check character met by chance there is refused.
enum class TCoverage : uint8_t {
    Whole,  // quiet zones at both ends
    Unsure, // the line ends at the symbol, or its widths do not fit one module: no evidence
    Part,   // bars go on past an end: a part of something longer, which counts against the read
};
// `widths` is scratch space, kept from read to read. With an add-on, the quiet zone after the read
// follows the add-on's end, `addonEnd`.
TCoverage wholeSymbol(const TBitArray& row, Format format, float left, float right, std::vector<int>& widths,
                      std::optional<float> addonEnd = std::nullopt);

} // namespace barcode::linescan
