#pragma once
// One row of bits packed into 32-bit words, least significant bit first; a set bit is black.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace barcode {

class TBitArray {
public:
    TBitArray();                  // size 0, one word
    explicit TBitArray(int size); // raises "size must be at least 1." when size < 1

    bool getBit(int i) const { return (FBits[static_cast<size_t>(i >> 5)] >> (i & 31)) & 1u; }
    // Sets bit i when value is true; a false value leaves the bit as it is.
    void setBit(int i, bool value) {
        if (value) FBits[static_cast<size_t>(i >> 5)] |= 1u << (i & 31);
    }
    void flip(int i) { FBits[static_cast<size_t>(i >> 5)] ^= 1u << (i & 31); }

    const std::vector<uint32_t>& bits() const { return FBits; }
    std::vector<uint32_t>& bits() { return FBits; }
    int size() const { return FSize; }
    int sizeInBytes() const { return (FSize + 7) >> 3; }

    // First set (unset) bit at or after `from`, or Size() when there is none.
    int getNextSet(int from) const { return nextWithBits(from, 0u); }
    int getNextUnset(int from) const { return nextWithBits(from, ~0u); }

    // Replaces the whole word holding bit i (a multiple of 32).
    void setBulk(int i, uint32_t newBits) { FBits[static_cast<size_t>(i >> 5)] = newBits; }
    void setRange(int start, int ending);
    void appendBit(bool bit);
    void reverse();
    void clear();
    // True when bits start .. ending-1 all equal `value`; an empty or inverted range is true.
    bool isRange(int start, int ending, bool value) const;

    std::string toString() const;

private:
    // The first bit at or after `from` that is set in a word XORed with `flip`.
    int nextWithBits(int from, uint32_t flip) const {
        if (from >= FSize) return FSize;
        size_t index = static_cast<size_t>(from >> 5);
        uint32_t word = (FBits[index] ^ flip) & ~((1u << (from & 31)) - 1u);
        while (word == 0) {
            if (++index >= FBits.size()) return FSize;
            word = FBits[index] ^ flip;
        }
        return std::min(FSize, static_cast<int>(index * 32) + std::countr_zero(word));
    }

    std::vector<uint32_t> FBits;
    int FSize = 0;
};

} // namespace barcode
