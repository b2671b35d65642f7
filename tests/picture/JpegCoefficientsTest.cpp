#include "picture/JpegCoefficients.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace barcode::test {
namespace {

// Rows of blocks come back exactly as packed: zero rows, the extreme values, every coefficient of
// a block set, lone coefficients at either end of a block, and a row of one block.
TEST(JpegCoefficients, PackedRowsUnpackToTheSameBlocks) {
    constexpr JCOEF LOW = std::numeric_limits<JCOEF>::min(), HIGH = std::numeric_limits<JCOEF>::max();
    std::vector<JBLOCK> full(3);
    for (int k = 0; k < DCTSIZE2; ++k) full[1][k] = static_cast<JCOEF>(k % 2 ? -k - 1 : k + 1);
    full[0][0] = LOW, full[2][DCTSIZE2 - 1] = HIGH, full[0][DCTSIZE2 - 1] = -1;
    std::vector<JBLOCK> single(1);
    single[0][5] = 7;
    for (const std::vector<JBLOCK>* row : {&full, &single}) {
        std::vector<uint8_t> packed;
        packBlockRow(row->data(), row->size(), packed);
        std::vector<JBLOCK> back(row->size());
        for (JBLOCK& block : back) block[3] = 99; // stale content must be cleared
        ASSERT_TRUE(unpackBlockRow(packed, back.data(), back.size()));
        for (size_t b = 0; b < row->size(); ++b)
            for (int k = 0; k < DCTSIZE2; ++k) EXPECT_EQ(back[b][k], (*row)[b][k]) << b << ' ' << k;
    }

    // A row of zero blocks takes no room, and whatever the row held before is dropped.
    std::vector<uint8_t> packed;
    packBlockRow(full.data(), full.size(), packed);
    std::vector<JBLOCK> zero(3);
    packBlockRow(zero.data(), zero.size(), packed);
    EXPECT_TRUE(packed.empty());
    std::vector<JBLOCK> back(3);
    back[1][0] = 5;
    ASSERT_TRUE(unpackBlockRow(packed, back.data(), back.size()));
    EXPECT_EQ(back[1][0], 0);
}

// A packed row that does not hold exactly the blocks asked for is refused: cut short, with bytes
// left over, or read as a longer row.
TEST(JpegCoefficients, RefusesRowsOfAnotherLength) {
    std::vector<JBLOCK> row(2);
    row[0][0] = 1, row[1][10] = 2;
    std::vector<uint8_t> packed;
    packBlockRow(row.data(), row.size(), packed);
    std::vector<JBLOCK> back(3);
    EXPECT_TRUE(unpackBlockRow(packed, back.data(), 2));
    EXPECT_FALSE(unpackBlockRow(packed, back.data(), 1));
    EXPECT_FALSE(unpackBlockRow(packed, back.data(), 3));
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 1);
    EXPECT_FALSE(unpackBlockRow(cut, back.data(), 2));
}

} // namespace
} // namespace barcode::test
