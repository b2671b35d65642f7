/*
 * Checks a reader that takes fields of 1 to 32 bits from a byte span, most significant bit first.
 * A successful read moves the position kept in ByteOffset and BitOffset and lowers available() by
 * the width read, so the order of the reads matters. A refused read throws EArgumentError and
 * leaves the position where it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "barcode/Model/BitSource.h"
#include "barcode/Common/Exceptions.h"

using namespace barcode;

TEST(BitSourceTest, ReadsFieldsAcrossByteBoundaries) {
    const std::vector<uint8_t> bytes{0xA5, 0x3C};
    TBitSource source(bytes);
    EXPECT_EQ(source.available(), 16);
    // The bits are 10100101 00111100: the first three give 101 = 5, the next seven cross into the
    // second byte as 00101 and 00 = 20, and the last six are 111100 = 60.
    EXPECT_EQ(source.readBits(3), 5);
    EXPECT_EQ(source.available(), 13);
    EXPECT_EQ(source.readBits(7), 20);
    EXPECT_EQ(source.available(), 6);
    EXPECT_EQ(source.BitOffset, 2);
    EXPECT_EQ(source.ByteOffset, 1);
    EXPECT_EQ(source.readBits(6), 60);
    EXPECT_EQ(source.available(), 0);
    EXPECT_EQ(source.BitOffset, 0);
    EXPECT_EQ(source.ByteOffset, 2);
}

TEST(BitSourceTest, ReadsWholeAndPartialBytes) {
    const std::vector<uint8_t> bytes{0x12, 0x34, 0x56, 0x78, 0x9A};
    TBitSource source(bytes);
    EXPECT_EQ(source.readBits(4), 0x1);
    EXPECT_EQ(source.readBits(16), 0x2345);
    EXPECT_EQ(source.readBits(4), 0x6);
    EXPECT_EQ(source.readBits(8), 0x78);
    EXPECT_EQ(source.readBits(1), 1);
    EXPECT_EQ(source.readBits(7), 0x1A);
}

TEST(BitSourceTest, ThirtyTwoBitReadKeepsTheSignBit) {
    const std::vector<uint8_t> bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0x0F};
    TBitSource source(bytes);
    EXPECT_EQ(source.readBits(32), -2);
    EXPECT_EQ(source.readBits(32), INT32_MIN + 1);
    // An unaligned 32-bit read.
    TBitSource shifted(bytes);
    EXPECT_EQ(shifted.readBits(4), 0xF);
    EXPECT_EQ(shifted.readBits(32), static_cast<int32_t>(0xFFFFFFE8u));
}

TEST(BitSourceTest, BadWidthsRaiseWithoutMoving) {
    const std::vector<uint8_t> bytes{0xA5, 0x3C};
    TBitSource source(bytes);
    source.readBits(3);
    // The first four widths lie outside 1 to 32; 14 is a legal width, but only 13 bits remain.
    for (int numBits : {0, -1, 33, 40, 14}) {
        try {
            source.readBits(numBits);
            ADD_FAILURE() << numBits << " bits were read";
        } catch (const EArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), std::to_string(numBits) + "numBits");
        }
        EXPECT_EQ(source.available(), 13);
    }
    EXPECT_EQ(source.readBits(13), 0x053C);
    EXPECT_THROW(source.readBits(1), EArgumentError);
}

TEST(BitSourceTest, EmptyInputHasNothingAvailable) {
    TBitSource source(std::span<const uint8_t>{});
    EXPECT_EQ(source.available(), 0);
    EXPECT_THROW(source.readBits(1), EArgumentError);
}
