// Composite component data: the data codewords of a CC-A (base 928), CC-B or CC-C (bytes after the
// linkage codeword) to bits and the bits to an element string. Input: a kind byte (modulo 3), then
// codewords as two bytes each (taken modulo 929); the same bytes are also decoded as a bit string.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "barcode/Composite/CompositeData.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace barcode::composite;
    barcode::fuzz::TFuzzInput input(data, size);
    const TComponentKind kind = static_cast<TComponentKind>(input.byte() % 3);
    std::vector<bool> bits;
    for (const uint8_t byte : input.rest())
        for (int b = 7; b >= 0; --b) bits.push_back(((byte >> b) & 1) != 0);
    std::vector<int> codewords;
    while (!input.rest().empty() && codewords.size() < 1000) codewords.push_back(input.word() % 929);
    if (const auto text = decodeComponent(kind, codewords); text && text->empty()) __builtin_trap();
    if (const auto text = decodeComponentBits(bits); text && (text->empty() || text->front() == '\x1d'))
        __builtin_trap();
    return 0;
}
