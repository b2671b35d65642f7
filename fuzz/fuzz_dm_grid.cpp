// Data Matrix decoding from a sampled module grid: region extraction, codeword placement, block
// interleaving, Reed-Solomon correction and the data codewords. Input: a size byte (below 240:
// the symbol size of version value % 30; else rows and columns from the next two bytes, mostly not
// a Data Matrix size), then the modules row by row, eight to a byte (missing bytes are light).

#include <cstddef>
#include <cstdint>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Datamatrix/Internal/Decoder.h"
#include "barcode/Datamatrix/Internal/Version.h"
#include "barcode/Common/Exceptions.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int sizeByte = input.byte();
    int rows = 0;
    int columns = 0;
    const auto versions = barcode::datamatrix::TVersion::versions();
    if (sizeByte < 240) {
        const auto& version = versions[static_cast<size_t>(sizeByte) % versions.size()];
        rows = version.symbolSizeRows();
        columns = version.symbolSizeColumns();
    } else {
        rows = 1 + input.byte() % 160;
        columns = 1 + input.byte() % 160;
    }
    const auto modules = input.rest();
    barcode::TBitMatrix grid(columns, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const size_t bit = static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x);
            if (bit / 8 < modules.size() && (modules[bit / 8] >> (7 - bit % 8)) & 1) grid.setBit(x, y, true);
        }
    try {
        const barcode::datamatrix::TDataMatrixDecoder decoder;
        const auto result = decoder.decode(grid);
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // The documented errors that end a scan.
    }
    return 0;
}
