// The PDF417 and MicroPDF417 readers on one black-and-white view: locating start and stop edges or
// row address patterns, following rows, voting codewords, decoding. Input: the width in two bytes (1 + value % 512), then grey levels row
// by row (dark below 128); the height is what the bytes fill, at most 512 rows.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "barcode/Common/BitMatrix.h"
#include "barcode/DecodeHintType.h"
#include "barcode/Pdf417/MicroPdf417Reader.h"
#include "barcode/Pdf417/Pdf417Reader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int width = 1 + input.word() % 512;
    const auto grey = input.rest();
    const int height = std::min(512, static_cast<int>(grey.size() / static_cast<size_t>(width)));
    if (height == 0) return 0;
    barcode::TBitMatrix bits(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits.setBit(x, y, grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] < 128);
    barcode::pdf417::TPdf417Reader reader;
    (void)reader.read(bits, barcode::THints{});
    barcode::pdf417::TMicroPdf417Reader micro;
    (void)micro.read(bits, barcode::THints{});
    return 0;
}
