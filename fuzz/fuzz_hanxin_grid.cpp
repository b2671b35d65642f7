// Han Xin decoding from a sampled module grid: function information, unmasking, codeword
// placement, the thirteen-way interleaving, Reed-Solomon correction per block and the modes.
// Input: a size byte (below 200: the Han Xin side 23 + 2 * (value % 84); else the side value - 180,
// mostly not a Han Xin size), then the modules row by row, eight to a byte (missing bytes are light).

#include <cstddef>
#include <cstdint>

#include "barcode/Common/BitMatrix.h"
#include "barcode/HanXin/HanXinDecoder.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int sizeByte = input.byte();
    const int side = sizeByte < 200 ? 23 + 2 * (sizeByte % 84) : sizeByte - 180;
    const auto modules = input.rest();
    barcode::TBitMatrix grid(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const size_t bit = static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x);
            if (bit / 8 < modules.size() && (modules[bit / 8] >> (7 - bit % 8)) & 1) grid.setBit(x, y, true);
        }
    const auto result = barcode::hanxin::decodeGrid(grid);
    (void)result;
    return 0;
}
