// The PDF417 and MicroPDF417 readers on one black-and-white view: locating start and stop edges or
// row address patterns, following rows, voting codewords, decoding. Input: the width in two bytes
// (1 + value % 512), then grey levels row by row (dark below 128); the height is what the bytes
// fill, at most 512 rows.

#include <cstddef>
#include <cstdint>

#include "barcode/Model/DecodeHintType.h"
#include "barcode/Pdf417/MicroPdf417Reader.h"
#include "barcode/Pdf417/Pdf417Reader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int width = 1 + input.word() % 512;
    const auto bits = barcode::fuzz::thresholdedView(input.rest(), width, 128, 512);
    if (!bits) return 0;
    barcode::pdf417::TPdf417Reader reader;
    (void)reader.read(*bits, barcode::THints{});
    barcode::pdf417::TMicroPdf417Reader micro;
    (void)micro.read(*bits, barcode::THints{});
    return 0;
}
