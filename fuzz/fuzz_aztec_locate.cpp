// The Aztec locator and reader on a small black-and-white view: bullseye search, ring fitting,
// orientation, mode message, sampling and decoding. Input: the width in two bytes
// (1 + value % 512), a threshold byte, then the grey levels row by row (darker than the threshold
// is dark); the height is what the bytes fill, at most 512 rows.

#include <cstddef>
#include <cstdint>

#include "barcode/Aztec/AztecReader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int width = 1 + input.word() % 512;
    const int threshold = input.byte();
    const auto bits = barcode::fuzz::thresholdedView(input.rest(), width, threshold, 512);
    if (!bits) return 0;
    barcode::aztec::TAztecReader reader;
    const auto reads = reader.read(*bits, {});
    (void)reads;
    return 0;
}
