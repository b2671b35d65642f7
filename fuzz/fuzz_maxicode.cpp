// MaxiCode decoding. Input: a selector byte, then the payload. Selector % 4: 0, the 144 codewords
// (a byte each, any value) through Reed-Solomon correction and interpretation; 1, the same
// codewords interpreted as if correct (reaching the code sets, numeric shift, ECI and the primary
// message without passing the check codewords); 2, a 30 x 33 module grid, one bit a module row
// by row; 3, a black-and-white view (width byte + 16, then bits row by row, at most 160 rows)
// handed to the reader's locator.

#include <array>
#include <cstddef>
#include <cstdint>

#include "barcode/Common/BitMatrix.h"
#include "barcode/DecodeHintType.h"
#include "barcode/MaxiCode/MaxiCodeDecoder.h"
#include "barcode/MaxiCode/MaxiCodeReader.h"
#include "fuzz/FuzzInput.h"

using namespace barcode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzInput input(data, size);
    const int selector = input.byte() % 4;
    if (selector <= 1) {
        std::array<int, maxicode::CODEWORD_COUNT> codewords{};
        for (int& c : codewords) c = selector == 0 ? input.byte() : input.byte() & 63;
        const auto content =
            selector == 0 ? maxicode::decodeCodewords(codewords) : maxicode::interpretCodewords(codewords);
        (void)content;
        return 0;
    }
    const auto bitsFrom = [&](int width, int height) {
        TBitMatrix bits(width, height);
        const auto rest = input.rest();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                if (i / 8 < rest.size() && ((rest[i / 8] >> (i % 8)) & 1) != 0) bits.setBit(x, y, true);
            }
        return bits;
    };
    if (selector == 2) {
        const auto content = maxicode::decodeGrid(bitsFrom(maxicode::GRID_WIDTH, maxicode::GRID_HEIGHT));
        (void)content;
        return 0;
    }
    const int width = 16 + input.byte();
    const size_t available = input.rest().size() * 8;
    int height = static_cast<int>(available / static_cast<size_t>(width));
    if (height < 16) height = 16;
    if (height > 160) height = 160;
    maxicode::TMaxiCodeReader reader;
    const auto reads = reader.read(bitsFrom(width, height), THints());
    (void)reads;
    return 0;
}
