// The one-dimensional readers on one row. Input: a reader byte (the low three bits pick Code 128,
// Code 39, Code 93, ITF, EAN-13, EAN-8, UPC-A or UPC-E; the next bits switch the Code 39 check
// digit and full-ASCII modes and the GS1, add-on and allowed-length hints), then the row as run
// lengths, one byte a run of value + 1 pixels, light first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "barcode/Common/BitArray.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/Code39Reader.h"
#include "barcode/OneD/Code93Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/ITFReader.h"
#include "barcode/OneD/UPCAReader.h"
#include "barcode/OneD/UPCEReader.h"
#include "fuzz/FuzzInput.h"

namespace {
// Rows wider than any picture the loaders accept add nothing.
constexpr int kMaxRowWidth = 65535;

std::unique_ptr<barcode::TOneDReader> makeReader(uint8_t selector) {
    switch (selector & 7) {
    case 0: return std::make_unique<barcode::TCode128Reader>();
    case 1: return std::make_unique<barcode::TCode39Reader>((selector & 8) != 0, (selector & 16) != 0);
    case 2: return std::make_unique<barcode::TCode93Reader>();
    case 3: return std::make_unique<barcode::TITFReader>();
    case 4: return std::make_unique<barcode::TEAN13Reader>();
    case 5: return std::make_unique<barcode::TEAN8Reader>();
    case 6: return std::make_unique<barcode::TUPCAReader>();
    default: return std::make_unique<barcode::TUPCEReader>();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const uint8_t selector = input.byte();
    const auto runs = input.rest();
    int width = 0;
    for (uint8_t run : runs) width += run + 1;
    if (width == 0 || width > kMaxRowWidth) return 0;
    barcode::TBitArray row(width);
    int x = 0;
    bool dark = false;
    for (uint8_t run : runs) {
        if (dark) row.setRange(x, x + run + 1);
        x += run + 1;
        dark = !dark;
    }

    barcode::THints hints;
    if (selector & 32) hints.put(barcode::TDecodeHintType::ASSUME_GS1, true);
    if (selector & 64) hints.put(barcode::TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector<int>{2, 5});
    if (selector & 128) hints.put(barcode::TDecodeHintType::ALLOWED_LENGTHS, std::vector<int>{6, 8, 10, 14, 44});
    try {
        const auto result = makeReader(selector)->decodeRow(0, row, &hints);
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // The documented errors that end a scan.
    }
    return 0;
}
