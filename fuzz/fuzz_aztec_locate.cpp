// The Aztec locator and reader on a small black-and-white view: bullseye search, ring fitting,
// orientation, mode message, sampling and decoding. Input: the width in two bytes
// (1 + value % 512), a threshold byte, then the grey levels row by row (darker than the threshold
// is dark); the height is what the bytes fill, at most 512 rows.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "barcode/Aztec/AztecReader.h"
#include "barcode/Common/BitMatrix.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int width = 1 + input.word() % 512;
    const int threshold = input.byte();
    const auto grey = input.rest();
    const int height = std::min(512, static_cast<int>(grey.size() / static_cast<size_t>(width)));
    if (height == 0) return 0;
    barcode::TBitMatrix bits(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] < threshold)
                bits.setBit(x, y, true);
    barcode::aztec::TAztecReader reader;
    const auto reads = reader.read(bits, {});
    (void)reads;
    return 0;
}
