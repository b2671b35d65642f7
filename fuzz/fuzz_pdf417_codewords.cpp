// PDF417 and MicroPDF417 codeword decoding: error correction over GF(929) and the data
// compaction modes. Input: flags byte (bit 0: MicroPDF417), check codeword count byte, erasure
// count byte, then erasure indices (one byte each), then codewords as two bytes each (taken
// modulo 929, so every value of the field appears).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "barcode/Pdf417/Pdf417Decoder.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const bool micro = (input.byte() & 1) != 0;
    const int ecCodewords = input.byte();
    const int erasureCount = input.byte() % 16;
    std::vector<int> erasures;
    for (int i = 0; i < erasureCount; ++i) erasures.push_back(input.byte());
    std::vector<int> codewords;
    while (!input.rest().empty() && codewords.size() < 1000) codewords.push_back(input.word() % 929);
    const auto content = barcode::pdf417::decodeCodewords(codewords, erasures, ecCodewords, micro);
    if (content && content->decoded.Text.empty()) __builtin_trap();
    std::vector<int> copy = codewords;
    barcode::pdf417::correctErrors(copy, erasures, ecCodewords);
    return 0;
}
