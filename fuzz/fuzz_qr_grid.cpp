// QR decoding from a sampled module grid: format and version information, unmasking, codeword
// placement, block interleaving, Reed-Solomon correction and the bit stream, plain and mirrored.
// Input: a size byte (below 200: the QR side 21 + 4 * (value % 40); else the side value - 180,
// mostly not a QR size), then the modules row by row, eight to a byte (missing bytes are light).

#include <cstddef>
#include <cstdint>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/Decoder.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int sizeByte = input.byte();
    const int side = sizeByte < 200 ? 21 + 4 * (sizeByte % 40) : sizeByte - 180;
    const auto modules = input.rest();
    barcode::TBitMatrix grid(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const size_t bit = static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x);
            if (bit / 8 < modules.size() && (modules[bit / 8] >> (7 - bit % 8)) & 1) grid.setBit(x, y, true);
        }
    try {
        barcode::qrcode::TQRDecoder decoder;
        const auto result = decoder.decode(grid, nullptr);
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // The documented errors that end a scan.
    }
    return 0;
}
