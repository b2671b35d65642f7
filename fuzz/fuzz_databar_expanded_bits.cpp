// DataBar Expanded binary data to the element string. Input: one byte whose low 3 bits drop that
// many bits from the end (so every length is reachable), then the bits, most significant first.
// Lengths past the longest symbol are fed too, to reach the refusal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "barcode/DataBar/ExpandedBits.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int drop = input.byte() & 7;
    const auto payload = input.rest();
    if (payload.size() > 64) return 0;
    std::vector<bool> bits;
    for (const uint8_t byte : payload)
        for (int i = 7; i >= 0; --i) bits.push_back((byte >> i & 1) != 0);
    bits.resize(bits.size() > static_cast<size_t>(drop) ? bits.size() - static_cast<size_t>(drop) : 0);
    const auto text = barcode::databar::decodeExpandedBits(bits);
    // Two characters at most for each bit read, and none when the string is refused for its length.
    if (text && (text->empty() || text->size() > 2 * bits.size() || bits.size() > barcode::databar::kMaxExpandedBits))
        __builtin_trap();
    return 0;
}
