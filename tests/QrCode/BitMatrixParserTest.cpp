/*
 * Checks the path from a QR module grid to separate error correction blocks. Stored grids go
 * through the parser, which reads version, format and codewords, and hand-numbered streams go
 * through the block splitter. The parser works on the caller's matrix, not on a copy: reading
 * codewords removes the mask there, and remasking or mirroring changes the same bits. Tests that
 * compare the grid afterwards therefore depend on the order of those calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "QrGridFixture.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/BitMatrixParser.h"
#include "barcode/QrCode/Internal/DataBlock.h"

using namespace barcode;
using namespace barcode::qrcode;

// A QR side is 17 + 4 * version, from 21 up. 17 fits the step but would be version 0, and the
// other sides miss the step. In the 25 by 21 grid both sides are valid, so only the squareness
// check can refuse it.
TEST(QrBitMatrixParserTest, OnlyQrSizedSquareGridsGetAParser) {
    for (int side : {17, 20, 22, 23, 24}) {
        TBitMatrix bits(side);
        EXPECT_FALSE(TBitMatrixParser::createBitMatrixParser(bits)) << side;
    }
    TBitMatrix oblong(25, 21);
    EXPECT_FALSE(TBitMatrixParser::createBitMatrixParser(oblong));
    TBitMatrix v2(25);
    EXPECT_TRUE(TBitMatrixParser::createBitMatrixParser(v2));
}

TEST(QrBitMatrixParserTest, CodewordOrderOfASmallVersion) {
    TBitMatrix bits = qrtest::loadGrid("dec_grid_v1_M_01234567.txt");
    TBitMatrixParser parser(bits);
    const TVersion* version = parser.readVersion();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->versionNumber(), 1);
    const TFormatInformation* format = parser.readFormatInformation();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->errorCorrectionLevel().name(), "M");

    const std::vector<uint8_t> codewords = parser.readCodewords();
    ASSERT_EQ(codewords.size(), 26u);
    // Numeric mode, count 8, groups 012 345 67, terminator, then the pad codewords.
    const std::vector<uint8_t> expectedData{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                            0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    // Mode, count and digits take 4 + 10 + 10 + 10 + 7 = 41 bits. The four-bit terminator makes 45
    // and three zero bits fill the sixth byte, 0x80; ten pad bytes then reach the 16 data
    // codewords of 1-M.
    EXPECT_EQ(std::vector<uint8_t>(codewords.begin(), codewords.begin() + 16), expectedData);
    // The ten EC codewords complete an error-free block.
    std::vector<int> block(codewords.begin(), codewords.end());
    // decode corrects in place, so success alone could hide a repaired misread; the comparison
    // shows that nothing had to be corrected.
    const std::vector<int> before = block;
    EXPECT_TRUE(TReedSolomonDecoder(TGenericGF::gF256QrCode()).decode(block, 10));
    EXPECT_EQ(block, before);

    // Restoring the mask and reading again gives the same bytes.
    parser.remask();
    EXPECT_EQ(parser.readCodewords(), codewords);
    // The second readCodewords removed the mask again, so it must be put back before comparing
    // with a freshly loaded grid.
    parser.remask();
    EXPECT_EQ(bits, qrtest::loadGrid("dec_grid_v1_M_01234567.txt"));
}

TEST(QrBitMatrixParserTest, VersionInformationOfALargeVersion) {
    const TBitMatrix original = qrtest::loadGrid("dec_grid_v7_L.txt");
    {
        TBitMatrix bits = original;
        TBitMatrixParser parser(bits);
        ASSERT_NE(parser.readVersion(), nullptr);
        EXPECT_EQ(parser.readVersion()->versionNumber(), 7);
    }
    const int d = original.width();
    // The copies of the version bits are transposes of each other, so swapping the coordinates
    // picks the other one. With d = 45, k = 4 flips (35, 4) at the top right or (4, 35) at the
    // bottom left. Six flips exceed the three errors the version code can correct.
    auto damageBlock = [d](TBitMatrix& bits, bool topRight) {
        for (int k = 0; k < 6; ++k) { // flip six bits of one copy
            const int a = d - 11 + (k % 3), b = k;
            topRight ? bits.flip(a, b) : bits.flip(b, a);
        }
    };
    {
        TBitMatrix bits = original;
        damageBlock(bits, true);
        TBitMatrixParser parser(bits);
        ASSERT_NE(parser.readVersion(), nullptr) << "the bottom-left copy should still be read";
        EXPECT_EQ(parser.readVersion()->versionNumber(), 7);
    }
    {
        TBitMatrix bits = original;
        damageBlock(bits, true);
        damageBlock(bits, false);
        TBitMatrixParser parser(bits);
        EXPECT_EQ(parser.readVersion(), nullptr);
        // Without a version the codewords come back empty; no exception is expected.
        EXPECT_TRUE(parser.readCodewords().empty());
    }
}

TEST(QrBitMatrixParserTest, MirrorTransposesAndReadsFormatTransposed) {
    const TBitMatrix original = qrtest::loadGrid("dec_grid_v7_L.txt");
    TBitMatrix bits = qrtest::transposed(original);
    TBitMatrixParser parser(bits);
    // Must precede the reads, which then take the version and format bits with their coordinates
    // swapped.
    parser.setMirror(true);
    ASSERT_NE(parser.readVersion(), nullptr);
    EXPECT_EQ(parser.readVersion()->versionNumber(), 7);
    ASSERT_NE(parser.readFormatInformation(), nullptr);
    EXPECT_EQ(parser.readFormatInformation()->errorCorrectionLevel().name(), "L");
    // Transposes the grid itself; a second transposition gives back the original.
    parser.mirror();
    EXPECT_EQ(bits, original);
}

// Transposing keeps the top-left corner and exchanges the other two, so the first and third points
// swap. A fourth point stays put, and a list of fewer than three is left alone.
TEST(QrBitMatrixParserTest, MirroredCorrectionSwapsFirstAndThirdPoint) {
    const TResultPoint bl(1, 9), tl(1, 1), tr(9, 1), al(8, 8);
    std::vector<TResultPoint> three{bl, tl, tr}, four{bl, tl, tr, al}, two{bl, tl};
    TQRCodeDecoderMetaData(true).applyMirroredCorrection(three);
    TQRCodeDecoderMetaData(true).applyMirroredCorrection(four);
    TQRCodeDecoderMetaData(true).applyMirroredCorrection(two);
    EXPECT_EQ(three, (std::vector<TResultPoint>{tr, tl, bl}));
    EXPECT_EQ(four, (std::vector<TResultPoint>{tr, tl, bl, al}));
    EXPECT_EQ(two, (std::vector<TResultPoint>{bl, tl}));
    std::vector<TResultPoint> unchanged{bl, tl, tr};
    TQRCodeDecoderMetaData(false).applyMirroredCorrection(unchanged);
    EXPECT_EQ(unchanged, (std::vector<TResultPoint>{bl, tl, tr}));
}

TEST(QrDataBlockTest, SingleBlockKeepsTheStreamInOrder) {
    std::vector<uint8_t> raw(26);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i + 1);
    const auto blocks = TDataBlock::getDataBlocks(raw, TVersion::getVersionForNumber(1), TErrorCorrectionLevel::H);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].numDataCodewords(), 9);
    EXPECT_EQ(blocks[0].codewords(), raw);
}

TEST(QrDataBlockTest, TwoBlockGroupsAreDeinterleaved) {
    // Version 5-Q: two blocks of 15 and two of 16 data codewords, 18 EC codewords each.
    const TVersion& version = TVersion::getVersionForNumber(5);
    std::vector<uint8_t> raw(static_cast<size_t>(version.totalCodewords()));
    // Each byte holds its own stream position, which fits because there are only 134 codewords, so
    // expected values below are plain indexes.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i);
    const auto blocks = TDataBlock::getDataBlocks(raw, version, TErrorCorrectionLevel::Q);
    ASSERT_EQ(blocks.size(), 4u);
    for (size_t b = 0; b < 4; ++b) {
        const bool longer = b >= 2;
        EXPECT_EQ(blocks[b].numDataCodewords(), longer ? 16 : 15);
        const auto& cw = blocks[b].codewords();
        ASSERT_EQ(cw.size(), longer ? 34u : 33u);
        std::vector<uint8_t> expected;
        for (size_t i = 0; i < 15; ++i) expected.push_back(static_cast<uint8_t>(4 * i + b)); // round robin
        // Positions 0 to 59 serve all four blocks; 60 and 61 are the sixteenth data codewords of
        // blocks 2 and 3, and error correction starts at 62.
        if (longer) expected.push_back(static_cast<uint8_t>(60 + (b - 2)));                  // only the long ones
        for (size_t i = 0; i < 18; ++i) expected.push_back(static_cast<uint8_t>(62 + 4 * i + b));
        EXPECT_EQ(cw, expected) << "block " << b;
    }
    // One byte short of the 134 that version 5 holds.
    EXPECT_THROW(TDataBlock::getDataBlocks(std::vector<uint8_t>(133), version, TErrorCorrectionLevel::Q),
                 EArgumentError);
}
