/*
 * Checks TBitMatrix, a bit grid whose rows each start on a new 32-bit word, for layout, bounds,
 * geometry, rotation, row exchange, equality and hashing. The operations that work on whole words
 * (setEight, setRegion and the range searches) are compared with slow loops over single pixels.
 * Those loops rest on getBit and setBit, so a fault there can upset the later tests too. Widths of
 * 33, 40 and 70 make rows end inside a word.
 */
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/Exceptions.h"

using barcode::TBitArray;
using barcode::TBitMatrix;

TEST(BitMatrix, LayoutAndOutsideReads) {
    TBitMatrix m(33, 2);
    EXPECT_EQ(m.rowSize(), 2);
    m.setBit(32, 1, true);
    // The word index is y * rowSize + x / 32 = 1 * 2 + 1 = 3, and x % 32 = 0 selects its lowest
    // bit.
    EXPECT_EQ(m.bits()[3], 1u);
    EXPECT_FALSE(m.getBit(-1, 0));
    EXPECT_FALSE(m.getBit(33, 1));
    EXPECT_FALSE(m.getBit(0, 2));
    m.flip(32, 1);
    EXPECT_FALSE(m.getBit(32, 1));
    EXPECT_THROW(TBitMatrix(0, 5), barcode::EArgumentError);
}

TEST(BitMatrix, SetRegionChecks) {
    TBitMatrix m(10, 10);
    struct Case {
        int left, top, width, height;
        const char* message;
    };
    // In the overflow cases 5 + INT_MAX would wrap to a negative number and slip past a plain
    // comparison of the end with 10.
    for (const Case& c : {Case{-1, 0, 1, 1, "Left and top must be non-negative"},
                          Case{0, 0, 0, 5, "Height and width must be at least 1"},
                          Case{5, 5, 6, 1, "The region must fit inside the matrix"},
                          // Extents whose end overflows an int are refused, not wrapped around.
                          Case{5, 0, INT_MAX, 1, "The region must fit inside the matrix"},
                          Case{0, 5, 1, INT_MAX, "The region must fit inside the matrix"}}) {
        // The exception is caught by hand because its message is compared too, which shows which
        // of the checks refused the region.
        try {
            m.setRegion(c.left, c.top, c.width, c.height);
            ADD_FAILURE() << c.message;
        } catch (const barcode::EArgumentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    m.setRegion(2, 3, 4, 5);
    // The last two values are distances between the outermost set pixels, one less than the width
    // and height: a 4 by 5 region gives 3 and 4, and a single pixel gives 0 and 0.
    EXPECT_EQ(m.getEnclosingRectangle(), (std::vector<int>{2, 3, 3, 4}));
}

TEST(BitMatrix, CornersAndEnclosingRectangle) {
    TBitMatrix m(70, 9);
    EXPECT_TRUE(m.getEnclosingRectangle().empty());
    EXPECT_TRUE(m.getTopLeftOnBit().empty());
    m.setBit(4, 7, true);
    EXPECT_EQ(m.getEnclosingRectangle(), (std::vector<int>{4, 7, 0, 0}));
    m.setBit(65, 2, true);
    // The corners follow reading order, row before column: (65, 2) comes first although its x is
    // larger. The enclosing rectangle takes each axis by itself, hence left 4, top 2, and spans 65
    // - 4 = 61 and 7 - 2 = 5.
    EXPECT_EQ(m.getTopLeftOnBit(), (std::vector<int>{65, 2}));
    EXPECT_EQ(m.getBottomRightOnBit(), (std::vector<int>{4, 7}));
    EXPECT_EQ(m.getEnclosingRectangle(), (std::vector<int>{4, 2, 61, 5}));
}

TEST(BitMatrix, Rotate180AndRows) {
    TBitMatrix m(3, 2);
    m.setBit(0, 0, true);
    m.rotate180();
    EXPECT_EQ(m.toString(), "...\r\n..*\r\n");

    TBitMatrix wide(40, 3);
    wide.setBit(1, 1, true);
    wide.setBit(35, 1, true);
    TBitArray row(80); // long enough: reused
    wide.getRow(1, row);
    EXPECT_EQ(row.size(), 80);
    EXPECT_TRUE(row.getBit(1) && row.getBit(35));
    TBitArray small(4); // too short: replaced
    wide.getRow(1, small);
    EXPECT_EQ(small.size(), 40);
    wide.setRow(0, small);
    EXPECT_TRUE(wide.getBit(35, 0));
    // Each pixel (x, y) moves to (39 - x, 2 - y). The copies in row 0 go to row 2, so (35, 0)
    // becomes (4, 2), while row 1 is the middle row and is mirrored in place.
    wide.rotate180();
    EXPECT_TRUE(wide.getBit(4, 2) && wide.getBit(38, 1) && wide.getBit(38, 2));
}

TEST(BitMatrix, EqualityAndHash) {
    TBitMatrix a(5, 4), b(5, 4);
    a.setBit(1, 1, true);
    EXPECT_FALSE(a == b);
    b.setBit(1, 1, true);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.getHashCode(), b.getHashCode());
    // (992 * width + height) * 31 + rowSize, then one step per word.
    TBitMatrix empty(5, 1);
    // The final * 31 is the step for the single word, which is zero and adds nothing.
    EXPECT_EQ(empty.getHashCode(), ((992 * 5 + 1) * 31 + 1) * 31);
}

// Eight pixels written at once land as eight single writes would, at every offset within a word
// (runs that cross into the next word included), over set and cleared pixels alike.
TEST(BitMatrix, SetEightMatchesSingleWrites) {
    for (const bool background : {false, true}) {
        // Offsets 25 to 31 and 57 to 62 spill into the next word; 62 is the last that fits in 70
        // columns.
        for (int x = 0; x + 8 <= 70; ++x) {
            for (const uint32_t eight : {0x00u, 0xFFu, 0xA5u, 0x13Fu /* bits above 7 are ignored */}) {
                TBitMatrix fast(70, 3), slow(70, 3);
                if (background) {
                    fast.setRegion(0, 0, 70, 3);
                    slow.setRegion(0, 0, 70, 3);
                }
                fast.setEight(x, 1, eight);
                for (int k = 0; k < 8; ++k) slow.setBit(x + k, 1, ((eight >> k) & 1u) != 0);
                // Comparing all the words also catches stray writes to rows 0 and 2 or beside the
                // eight pixels.
                ASSERT_EQ(fast.bits(), slow.bits()) << "x=" << x << " eight=" << eight << " on " << background;
            }
        }
    }
}

// Whole-range tests and searches answer as pixel-by-pixel reads do, for ranges within a word, across words,
// reaching past either edge, empty or inverted, and on rows and columns outside the matrix.
TEST(BitMatrix, AnySetInRangeMatchesSingleReads) {
    TBitMatrix bits(70, 40);
    // The pixels sit on both sides of word ends (31 and 32, 63 and 64) and in the last column, 69,
    // where a wrong mask would miss them.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 3}, std::pair{32, 5}, std::pair{69, 7}, std::pair{40, 39},
                               std::pair{63, 20}, std::pair{64, 20}})
        bits.setBit(x, y, true);
    // The reference for both directions: fixed is y when row is true and x otherwise. Outside
    // reads give false and an inverted range runs no steps, so it needs no clamping.
    const auto slow = [&](bool row, int fixed, int first, int last) {
        for (int i = first; i <= last; ++i)
            if (row ? bits.getBit(i, fixed) : bits.getBit(fixed, i)) return true;
        return false;
    };
    // With 40 rows and 70 columns, -1 and 40 to 70 are outside as rows, but only -1 and 70 are
    // outside as columns.
    for (int fixed = -1; fixed <= 70; ++fixed)
        for (const auto& [first, last] : {std::pair{-5, 100}, std::pair{0, 30}, std::pair{31, 31}, std::pair{32, 63},
                                          std::pair{33, 62}, std::pair{64, 69}, std::pair{65, 68}, std::pair{20, 10},
                                          std::pair{-3, -1}, std::pair{69, 80}, std::pair{0, 0}}) {
            EXPECT_EQ(bits.anySetInRow(fixed, first, last), slow(true, fixed, first, last))
                << "row " << fixed << " " << first << ".." << last;
            EXPECT_EQ(bits.anySetInColumn(fixed, first, last), slow(false, fixed, first, last))
                << "column " << fixed << " " << first << ".." << last;
            // -1 means nothing was found; it can't be mistaken for a position, as pixels at
            // negative x read as unset.
            int firstSet = -1, lastSet = -1;
            for (int x = first; x <= last; ++x)
                if (bits.getBit(x, fixed)) {
                    if (firstSet < 0) firstSet = x;
                    lastSet = x;
                }
            EXPECT_EQ(bits.firstSetInRow(fixed, first, last), firstSet) << "row " << fixed << " " << first;
            EXPECT_EQ(bits.lastSetInRow(fixed, first, last), lastSet) << "row " << fixed << " " << last;
        }
}

// Regions are set as single writes would: within a word, up to and across word ends, whole
// rows, over pixels already set.
TEST(BitMatrix, SetRegionMatchesSingleWrites) {
    for (int left = 0; left < 70; left += 3)
        for (const int width : {1, 2, 31, 32, 33, 64, 70}) {
            if (left + width > 70) continue;
            TBitMatrix fast(70, 4), slow(70, 4);
            // This pixel lies in the region's second row. It must survive when the region stops
            // short of it and stay set when the region covers it, as with left 69 and width 1.
            fast.setBit(69, 2, true);
            slow.setBit(69, 2, true);
            fast.setRegion(left, 1, width, 2);
            for (int y = 1; y < 3; ++y)
                for (int x = left; x < left + width; ++x) slow.setBit(x, y, true);
            ASSERT_EQ(fast.bits(), slow.bits()) << "left=" << left << " width=" << width;
        }
}
