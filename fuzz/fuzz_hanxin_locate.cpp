// The Han Xin locator and reader on a small black-and-white view: finder search along rows and
// columns, the arrangements of the four corners, sampling and decoding. Input: the width in a
// byte (16 + value), then the modules row by row, one bit each (missing ones light); at least 16
// and at most 160 rows, as many as the bits fill.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "barcode/Common/BitMatrix.h"
#include "barcode/HanXin/HanXinReader.h"
#include "barcode/Model/DecodeHintType.h"
#include "fuzz/FuzzInput.h"

using namespace barcode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzInput input(data, size);
    const int width = 16 + input.byte();
    const auto rest = input.rest();
    const size_t available = rest.size() * 8;
    const int height = static_cast<int>(std::clamp<size_t>(available / static_cast<size_t>(width), 16, 160));
    TBitMatrix bits(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (i / 8 < rest.size() && ((rest[i / 8] >> (i % 8)) & 1) != 0) bits.setBit(x, y, true);
        }
    hanxin::THanXinReader reader;
    const auto reads = reader.read(bits, THints());
    (void)reads;
    return 0;
}
