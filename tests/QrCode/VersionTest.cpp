/*
 * Checks the tables and geometry of the 40 QR versions against each other and against known
 * values. Versions are looked up by dimension, by number and by damaged version information, where
 * a bad number raises an error while the other two lookups answer with null. The block tables are
 * then checked against the space left free by the function pattern, so an error in either one
 * shows up as a mismatch. The last test probes single modules at the edges of the function
 * patterns.
 */
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/Version.h"

using namespace barcode;
using namespace barcode::qrcode;

namespace {

const TErrorCorrectionLevel* const LEVELS[] = {&TErrorCorrectionLevel::L, &TErrorCorrectionLevel::M,
                                               &TErrorCorrectionLevel::Q, &TErrorCorrectionLevel::H};

// Whole words are counted, so the result is right only while bits that pad a row beyond the width
// stay clear.
int countSetBits(const TBitMatrix& bits) {
    int count = 0;
    for (const uint32_t word : bits.bits()) count += std::popcount(word);
    return count;
}

} // namespace

TEST(QrVersion, ProvisionalVersionFromDimension) {
    struct Case {
        int dimension, version;
    };
    // The dimension is 17 + 4 * version: 17 + 4 * 7 = 45.
    for (const Case& c : std::vector<Case>{{21, 1}, {25, 2}, {45, 7}, {177, 40}}) {
        const TVersion* version = TVersion::getProvisionalVersionForDimension(c.dimension);
        ASSERT_NE(version, nullptr) << c.dimension;
        EXPECT_EQ(version->versionNumber(), c.version);
        EXPECT_EQ(version->dimensionForVersion(), c.dimension);
    }
    // 17 and 181 would be versions 0 and 41; 22, 23 and 24 fall between two sizes; 1, -3 and -7
    // fit the formula but give the versions -4, -5 and -6.
    for (const int dimension : {17, 181, 23, 24, 22, 1, -3, -7})
        EXPECT_EQ(TVersion::getProvisionalVersionForDimension(dimension), nullptr) << dimension;
}

TEST(QrVersion, NumberOutOfRangeRaises) {
    for (const int number : {0, 41, -1}) {
        try {
            TVersion::getVersionForNumber(number);
            FAIL() << number;
        } catch (const EArgumentError& e) {
            EXPECT_STREQ(e.what(), "version number needs to be between 1 and 40");
        }
    }
    EXPECT_EQ(TVersion::getVersionForNumber(40).toString(), "40");
}

TEST(QrVersion, VersionInformationToleratesThreeWrongBits) {
    struct Case {
        int bits, version;
    };
    // The top six of the 18 bits hold the version number itself: 0x15683 >> 12 is 0x15, which is
    // 21.
    for (const Case& c : std::vector<Case>{{0x07C94, 7}, {0x085BC, 8}, {0x15683, 21}, {0x28C69, 40}}) {
        // No, one, two and three flipped bits. 0x20001 hits both ends of the 18-bit value, so
        // damage to the number part is covered too.
        for (const int errors : {0, 0x1, 0x20001, 0x10402}) {
            const TVersion* version = TVersion::decodeVersionInformation(c.bits ^ errors);
            ASSERT_NE(version, nullptr) << std::hex << (c.bits ^ errors);
            EXPECT_EQ(version->versionNumber(), c.version);
        }
    }
    // The codes are at least eight bits apart, so four wrong bits leave every code four or more away.
    EXPECT_EQ(TVersion::decodeVersionInformation(0x07C94 ^ 0x0000F), nullptr);
    // Two of these four flipped bits lie in the version number and two in the check bits.
    EXPECT_EQ(TVersion::decodeVersionInformation(0x28C69 ^ 0x30030), nullptr);
}

TEST(QrVersion, BlockStructureFillsTheDataRegion) {
    EXPECT_EQ(TVersion::getVersionForNumber(1).totalCodewords(), 26);
    EXPECT_EQ(TVersion::getVersionForNumber(40).totalCodewords(), 3706);
    for (int number = 1; number <= 40; ++number) {
        const TVersion& version = TVersion::getVersionForNumber(number);
        EXPECT_EQ(version.versionNumber(), number);
        const int d = version.dimensionForVersion();
        // Every module outside the function patterns carries data; up to 7 remainder bits are left over.
        const int dataModules = d * d - countSetBits(version.buildFunctionPattern());
        // The division drops the remainder bits: version 2 has 625 - 266 = 359 data modules, which
        // is 44 codewords and 7 bits over.
        EXPECT_EQ(version.totalCodewords(), dataModules / 8) << number;
        const auto centers = version.alignmentPatternCenters();
        if (number == 1) {
            EXPECT_TRUE(centers.empty());
        } else {
            ASSERT_GE(centers.size(), 2u);
            EXPECT_EQ(centers.front(), 6);
            // The last centre lies seven modules before the edge: 25 - 7 = 18 for version 2.
            EXPECT_EQ(centers.back(), d - 7) << number;
            // Integer division adds one centre every seven versions: 2 for version 2, 3 for
            // version 7 and 7 for version 40.
            EXPECT_EQ(centers.size(), static_cast<size_t>(number / 7 + 2)) << number;
        }
        for (const TErrorCorrectionLevel* level : LEVELS) {
            const TVersion::TECBlocks& blocks = version.getECBlocksForLevel(*level);
            // Data and error correction codewords of all blocks must fill the symbol exactly.
            // Version 7 at level H gives 4 * (13 + 26) + 1 * (14 + 26) = 196.
            int total = 0;
            for (const TVersion::TECB& run : blocks.getECBlocks())
                total += run.count * (run.dataCodewords + blocks.ecCodewordsPerBlock());
            EXPECT_EQ(total, version.totalCodewords()) << number << level->name();
        }
    }
    const TVersion::TECBlocks& v7H = TVersion::getVersionForNumber(7).getECBlocksForLevel(TErrorCorrectionLevel::H);
    EXPECT_EQ(v7H.ecCodewordsPerBlock(), 26);
    EXPECT_EQ(v7H.numBlocks(), 5);
    // Five blocks with 26 error correction codewords each.
    EXPECT_EQ(v7H.totalEcCodewords(), 130);
    ASSERT_EQ(v7H.getECBlocks().size(), 2u);
    EXPECT_EQ(v7H.getECBlocks()[0].count, 4);
    EXPECT_EQ(v7H.getECBlocks()[0].dataCodewords, 13);
    EXPECT_EQ(v7H.getECBlocks()[1].dataCodewords, 14);
}

TEST(QrVersion, FunctionPatternMarksAlignmentAndVersionBlocks) {
    const TBitMatrix v1 = TVersion::getVersionForNumber(1).buildFunctionPattern();
    EXPECT_TRUE(v1.getBit(8, 8));    // format information beside the top-left finder
    // The row is the dimension minus 8, here 21 - 8 = 13.
    EXPECT_TRUE(v1.getBit(8, 13));   // dark module
    EXPECT_FALSE(v1.getBit(14, 14)); // would be an alignment pattern in larger versions
    EXPECT_TRUE(v1.getBit(6, 10));   // timing

    const TBitMatrix v2 = TVersion::getVersionForNumber(2).buildFunctionPattern();
    // The single alignment pattern is 5 by 5 modules around (18, 18); the two checks after the
    // loop touch the first modules outside it.
    for (int y = 16; y <= 20; ++y)
        for (int x = 16; x <= 20; ++x) EXPECT_TRUE(v2.getBit(x, y)) << x << "," << y;
    EXPECT_FALSE(v2.getBit(15, 18));
    EXPECT_FALSE(v2.getBit(18, 21));

    const TBitMatrix v7 = TVersion::getVersionForNumber(7).buildFunctionPattern();
    const int d = 45;
    // The version block at the top right spans columns 34 to 36 and rows 0 to 5, and the one at
    // the bottom left is its transpose. Opposite corners of both are probed, then column 33 just
    // outside.
    EXPECT_TRUE(v7.getBit(d - 11, 0));
    EXPECT_TRUE(v7.getBit(d - 9, 5));
    EXPECT_TRUE(v7.getBit(0, d - 11));
    EXPECT_TRUE(v7.getBit(5, d - 9));
    EXPECT_FALSE(v7.getBit(d - 12, 3));
    // Six alignment patterns: centres 6, 22, 38 paired, without the three finder corners.
    const std::vector<std::pair<int, int>> alignmentCenters{{22, 6}, {6, 22}, {22, 22}, {38, 22}, {22, 38}, {38, 38}};
    // Two opposite corners of each 5 by 5 pattern show that it has its full size and place.
    for (const auto& [x, y] : alignmentCenters)
        EXPECT_TRUE(v7.getBit(x + 2, y - 2) && v7.getBit(x - 2, y + 2)) << x << "," << y;
    // A pattern there would cover columns 36 to 40 and rows 4 to 8. Module (36, 7) is in that area
    // but outside the finder's separator, the timing row and the version block, so nothing else
    // could mark it.
    EXPECT_FALSE(v7.getBit(36, 7)); // no pattern at (38, 6) beside the top-right finder
}
