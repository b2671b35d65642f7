/*
 * Fixes the bit-level contract of TBitArray: 32 bits to a word with the lowest bit first, searches
 * that stop at the size, ranges whose end is exclusive, mirroring, and growth by append. Sizes
 * such as 33, 40 and 70 leave the last word partly used, which is where a stray bit would show.
 * Each test builds its own arrays, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "barcode/Common/BitArray.h"
#include "barcode/Common/Exceptions.h"

using barcode::TBitArray;

TEST(BitArray, WordLayout) {
    TBitArray bits(33);
    EXPECT_EQ(bits.bits().size(), 2u);
    bits.setBit(32, true);
    EXPECT_EQ(bits.bits()[1], 1u);
    // Bytes are rounded up from the bit count, (33 + 7) / 8 = 5, and not taken from the two words,
    // which would give 8.
    EXPECT_EQ(bits.sizeInBytes(), 5);
    bits.setBit(32, false); // a false value never clears
    EXPECT_TRUE(bits.getBit(32));
    EXPECT_THROW(TBitArray(0), barcode::EArgumentError);
}

TEST(BitArray, NextSetAndUnset) {
    TBitArray bits(64);
    EXPECT_EQ(bits.getNextSet(0), 64);
    bits.setBit(3, true);
    bits.setBit(40, true);
    EXPECT_EQ(bits.getNextSet(5), 40);
    EXPECT_EQ(bits.getNextSet(3), 3);
    EXPECT_EQ(bits.getNextSet(64), 64);
    EXPECT_EQ(bits.getNextSet(100), 64);
    EXPECT_EQ(bits.getNextUnset(3), 4);

    TBitArray full(40);
    full.setRange(0, 40);
    EXPECT_EQ(full.getNextUnset(0), 40); // bits beyond the size never count
    EXPECT_EQ(full.getNextUnset(39), 40);
}

TEST(BitArray, RangesSpanWords) {
    TBitArray bits(96);
    bits.setRange(5, 70);
    for (int i = 0; i < 96; ++i) EXPECT_EQ(bits.getBit(i), i >= 5 && i < 70) << i;
    EXPECT_TRUE(bits.isRange(5, 70, true));
    EXPECT_FALSE(bits.isRange(4, 70, true));
    EXPECT_FALSE(bits.isRange(5, 71, true));
    EXPECT_TRUE(bits.isRange(70, 96, false));
    EXPECT_TRUE(bits.isRange(10, 10, false)); // empty range
    EXPECT_TRUE(bits.isRange(10, 10, true));
    EXPECT_TRUE(TBitArray(32).isRange(0, 32, false));
    EXPECT_THROW(bits.setRange(10, 9), barcode::EArgumentError);
}

TEST(BitArray, ReverseKeepsSizeAndMirrorsBits) {
    TBitArray bits(40);
    bits.setBit(0, true);
    bits.reverse();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(bits.getBit(i), i == 39) << i;
    // Bit 0 lands on 39, which is bit 7 of word 1. Mirroring both words without shifting out the
    // 24 unused bits would put it at 63.
    EXPECT_EQ(bits.bits()[1] >> 8, 0u); // nothing beyond the size

    TBitArray pattern(70);
    for (int i : {0, 1, 5, 31, 32, 33, 64, 69}) pattern.setBit(i, true);
    TBitArray reversed = pattern;
    reversed.reverse();
    for (int i = 0; i < 70; ++i) EXPECT_EQ(reversed.getBit(i), pattern.getBit(69 - i)) << i;
}

TEST(BitArray, AppendGrowsByWords) {
    TBitArray bits;
    EXPECT_EQ(bits.size(), 0);
    for (int i = 0; i < 33; ++i) bits.appendBit(i % 3 == 0);
    EXPECT_EQ(bits.size(), 33);
    EXPECT_EQ(bits.bits().size(), 2u);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(bits.getBit(i), i % 3 == 0);
}
