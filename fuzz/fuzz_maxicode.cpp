// MaxiCode decoding. Input: a selector byte, then the payload. Selector % 3: 0, the 144 codewords
// (a byte each, any value) through Reed-Solomon correction and interpretation; 1, the same
// codewords interpreted as if correct (reaching the code sets, numeric shift, ECI and the primary
// message without passing the check codewords); 2, a 30 x 33 module grid, one bit a module row
// by row. The locator has a target of its own (fuzz_maxicode_locate).

#include <array>
#include <cstddef>
#include <cstdint>

#include "barcode/Common/BitMatrix.h"
#include "barcode/MaxiCode/MaxiCodeDecoder.h"
#include "fuzz/FuzzInput.h"

using namespace barcode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzInput input(data, size);
    const int selector = input.byte() % 3;
    if (selector <= 1) {
        std::array<int, maxicode::CODEWORD_COUNT> codewords{};
        for (int& c : codewords) c = selector == 0 ? input.byte() : input.byte() & 63;
        const auto content =
            selector == 0 ? maxicode::decodeCodewords(codewords) : maxicode::interpretCodewords(codewords);
        (void)content;
        return 0;
    }
    TBitMatrix grid(maxicode::GRID_WIDTH, maxicode::GRID_HEIGHT);
    const auto rest = input.rest();
    for (int y = 0; y < maxicode::GRID_HEIGHT; ++y)
        for (int x = 0; x < maxicode::GRID_WIDTH; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(maxicode::GRID_WIDTH) + static_cast<size_t>(x);
            if (i / 8 < rest.size() && ((rest[i / 8] >> (i % 8)) & 1) != 0) grid.setBit(x, y, true);
        }
    const auto content = maxicode::decodeGrid(grid);
    (void)content;
    return 0;
}
