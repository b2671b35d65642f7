/*
 * Implements construction, range filling and testing, appending, mirroring and printing for a row
 * of bits packed into 32-bit words. Bit i sits in word i >> 5 at position i & 31, and FSize counts
 * the bits in use. Range work goes a word at a time, with wordMask cutting the first and last
 * words down to the range.
 */
#include "barcode/Common/BitArray.h"

#include <algorithm>
#include <bit>

#include "barcode/Common/Exceptions.h"

namespace barcode {

TBitArray::TBitArray() : FBits(1, 0) {}

TBitArray::TBitArray(int size) {
    if (size < 1) throw EArgumentError("size must be at least 1.");
    FSize = size;
    FBits.assign(static_cast<size_t>((size + 31) >> 5), 0);
}

namespace {
// Mask of bits `from` to `to` (inclusive) within one word.
uint32_t wordMask(int from, int to) {
    // For from 4 and to 7, high is 0xFF and the low part taken away is 0x0F, leaving 0xF0.
    uint32_t high = to == 31 ? 0xFFFFFFFFu : (2u << to) - 1u;
    return high & ~((1u << from) - 1u);
}
} // namespace

// The range is half open and bits are only ever turned on. Bits 30 up to 35 take positions 30 and
// 31 of word 0 and positions 0 to 2 of word 1.
void TBitArray::setRange(int start, int ending) {
    if (ending < start) throw EArgumentError("Start is greater than end");
    if (ending == start) return;
    const int last = ending - 1;
    const int firstWord = start >> 5, lastWord = last >> 5;
    for (int i = firstWord; i <= lastWord; ++i) {
        const int from = i > firstWord ? 0 : start & 31;
        const int to = i < lastWord ? 31 : last & 31;
        FBits[static_cast<size_t>(i)] |= wordMask(from, to);
    }
}

bool TBitArray::isRange(int start, int ending, bool value) const {
    if (ending <= start) return true;
    const int last = ending - 1;
    const int firstWord = start >> 5, lastWord = last >> 5;
    for (int i = firstWord; i <= lastWord; ++i) {
        const int from = i > firstWord ? 0 : start & 31;
        const int to = i < lastWord ? 31 : last & 31;
        const uint32_t mask = wordMask(from, to);
        if ((FBits[static_cast<size_t>(i)] & mask) != (value ? mask : 0u)) return false;
    }
    return true;
}

void TBitArray::appendBit(bool bit) {
    // Storage grows only when the new bit has no word yet: at 32 bits in one word, 33 exceeds 32
    // and the size becomes 64 >> 5 = 2 words.
    if (static_cast<size_t>(FSize) + 1 > 32 * FBits.size()) FBits.resize(static_cast<size_t>((FSize + 1 + 31) >> 5), 0);
    if (bit) FBits[static_cast<size_t>(FSize >> 5)] |= 1u << (FSize & 31);
    ++FSize;
}

namespace {
// Swaps neighbouring bits, then pairs, nibbles, bytes and halves, so bit i ends at 31 - i.
uint32_t reverseWord(uint32_t x) {
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
    x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
    return (x >> 16) | (x << 16);
}
} // namespace

void TBitArray::reverse() {
    if (FSize <= 0) return;
    std::vector<uint32_t> reversed(FBits.size(), 0);
    const int last = (FSize - 1) >> 5;
    for (int i = 0; i <= last; ++i)
        reversed[static_cast<size_t>(last - i)] = reverseWord(FBits[static_cast<size_t>(i)]);
    // Mirroring whole words leaves the unused high bits at the bottom, so everything moves down by
    // their count. With 40 bits the offset is 24: bit 0 lands on 63, then on 39. Offset 0 is
    // skipped because a shift by 32 is undefined.
    const int offset = 32 * (last + 1) - FSize;
    if (offset != 0) {
        for (int i = 0; i <= last; ++i) {
            uint32_t value = reversed[static_cast<size_t>(i)] >> offset;
            if (i < last) value |= reversed[static_cast<size_t>(i) + 1] << (32 - offset);
            reversed[static_cast<size_t>(i)] = value;
        }
    }
    FBits = std::move(reversed);
}

void TBitArray::clear() { std::fill(FBits.begin(), FBits.end(), 0u); }

std::string TBitArray::toString() const {
    std::string s;
    s.reserve(static_cast<size_t>(FSize) + static_cast<size_t>(FSize / 8) + 1);
    for (int i = 0; i < FSize; ++i) {
        if ((i & 7) == 0) s += ' ';
        s += getBit(i) ? 'X' : '.';
    }
    return s;
}

} // namespace barcode
