/*
 * Checks how a Data Matrix size is looked up by its dimensions, how the modules of a symbol become
 * codewords, and how the codeword stream is split into error-correction blocks. TVersion holds the
 * size table, TBitMatrixParser picks a version from the matrix dimensions, drops the finder and
 * alignment lines and reads codewords from what is left, and TDataBlock deals a codeword stream
 * out to its blocks. The tests use made-up symbols and streams, so a module or byte can be traced
 * to where it ends up.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "barcode/Datamatrix/Internal/BitMatrixParser.h"
#include "barcode/Datamatrix/Internal/DataBlock.h"
#include "barcode/Datamatrix/Internal/Version.h"
#include "barcode/Common/Exceptions.h"

using namespace barcode;
using namespace barcode::datamatrix;

TEST(DataMatrixVersionTest, SizeFromDimensions) {
    struct Case {
        int rows, columns, version;
    };
    // Version 0 stands for "no such size". Rows come first, so 8 x 18 is found while the same
    // shape turned on its side, 18 x 8, is not.
    for (const Case& c : std::vector<Case>{{10, 10, 1},
                                           {32, 32, 10},
                                           {144, 144, 24},
                                           {8, 18, 25},
                                           {16, 48, 30},
                                           {18, 8, 0},
                                           {11, 11, 0},
                                           {9, 18, 0},
                                           {146, 146, 0},
                                           {30, 30, 0}}) {
        const TVersion* version = TVersion::getVersionForDimensions(c.rows, c.columns);
        EXPECT_EQ(version ? version->versionNumber() : 0, c.version) << c.rows << "x" << c.columns;
    }
    const TVersion* v24 = TVersion::getVersionForDimensions(144, 144);
    // Two groups, because the blocks differ in length: 8 blocks of 218 codewords and 2 of 217 make
    // 1744 + 434 = 2178.
    ASSERT_EQ(v24->ecBlocks().ecBlocks().size(), 2u);
    EXPECT_EQ(v24->totalCodewords(), 2178);
    EXPECT_EQ(TVersion::getVersionForDimensions(120, 120)->totalCodewords(), 1458);
}

// The placement has to yield exactly the table's codeword count for every size.
TEST(DataMatrixBitMatrixParserTest, PlacementFillsEverySize) {
    ASSERT_EQ(TVersion::versions().size(), 30u);
    for (const TVersion& version : TVersion::versions()) {
        SCOPED_TRACE(version.versionNumber());
        // The matrix takes width before height, the reverse of getVersionForDimensions. It stays
        // blank, as only the number of codewords matters here.
        TBitMatrixParser parser(TBitMatrix(version.symbolSizeColumns(), version.symbolSizeRows()));
        // Compares addresses, so the parser has to point into the shared table; the loop variable
        // must stay a reference for this to hold.
        ASSERT_EQ(parser.version(), &version);
        const auto codewords = parser.readCodewords();
        ASSERT_TRUE(codewords);
        EXPECT_EQ(codewords->size(), static_cast<size_t>(version.totalCodewords()));
    }
}

// Every data module feeds exactly one bit of one codeword, and no two modules feed the same bit.
TEST(DataMatrixBitMatrixParserTest, PlacementIsOneModulePerCodewordBit) {
    for (const auto& [rows, columns] : std::vector<std::pair<int, int>>{
             {10, 10}, {12, 12}, {14, 14}, {16, 16}, {8, 18}, {8, 32}, {12, 26}, {16, 36}}) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
        const TVersion* version = TVersion::getVersionForDimensions(rows, columns);
        ASSERT_TRUE(version);
        const int regionRows = version->dataRegionSizeRows(), regionColumns = version->dataRegionSizeColumns();
        // Each region carries a one-module border on both sides, hence the + 2. With regions of
        // 14, a side of 32 gives 32 / 16 * 14 = 28 data modules.
        const int mappingRows = rows / (regionRows + 2) * regionRows;
        const int mappingColumns = columns / (regionColumns + 2) * regionColumns;
        // Pairs of codeword index and bit number, gathered over all modules of one size so that a
        // bit fed twice shows up.
        std::set<std::pair<size_t, int>> usedBits;
        for (int row = 0; row < mappingRows; ++row) {
            for (int column = 0; column < mappingColumns; ++column) {
                // A fresh symbol for each module, dark at that one place, so a set bit in the
                // codewords can be traced to it. No finder pattern is drawn, as the parser goes by
                // the dimensions.
                TBitMatrix symbol(columns, rows);
                // Turns a mapping position into a symbol position by adding the borders passed on
                // the way. With regions of 14, column 13 goes to 0 + 13 + 1 = 14 and column 14 to
                // 16 + 0 + 1 = 17.
                symbol.setBit(column / regionColumns * (regionColumns + 2) + column % regionColumns + 1,
                              row / regionRows * (regionRows + 2) + row % regionRows + 1, true);
                TBitMatrixParser parser(symbol);
                const auto codewords = parser.readCodewords();
                ASSERT_TRUE(codewords);
                int setBits = 0;
                for (size_t i = 0; i < codewords->size(); ++i) {
                    for (int bit = 0; bit < 8; ++bit) {
                        if (((*codewords)[i] >> bit) & 1) {
                            ++setBits;
                            EXPECT_TRUE(usedBits.emplace(i, bit).second) << "module " << row << "," << column;
                        }
                    }
                }
                // At most one rather than exactly one: 12 x 12 has 100 data modules but 12
                // codewords, so 4 modules feed no bit.
                EXPECT_LE(setBits, 1);
                // In square sizes the first codeword ends at row 4 of the first column.
                if (rows == columns && row == 4 && column == 0) {
                    // The last module of a codeword is its lowest bit, so the value is 1.
                    EXPECT_EQ((*codewords)[0], 1);
                }
            }
        }
        // No bit was fed twice, so reaching the full count proves that none is left out: 8
        // codewords give 64 bits at 10 x 10.
        EXPECT_EQ(usedBits.size(), static_cast<size_t>(version->totalCodewords()) * 8);
    }
}

TEST(DataMatrixBitMatrixParserTest, DataRegionsLeaveOutFinderAndAlignmentPatterns) {
    // 32 x 32: four regions of 14 x 14 separated by the alignment rows and columns 15 and 16.
    TBitMatrix symbol(32);
    // The border lines are drawn solid, so a line that slipped into the mapping matrix would show
    // up as dark modules there.
    for (const int line : {0, 15, 16, 31}) {
        symbol.setRegion(line, 0, 1, 32);
        symbol.setRegion(0, line, 32, 1);
    }
    // The first module of the lower right region and the last column of the upper left one, right
    // beside the alignment lines, where an offset wrong by one would show.
    symbol.setBit(17, 17, true);
    symbol.setBit(14, 1, true);
    TBitMatrixParser parser(symbol);
    ASSERT_TRUE(parser.version());
    const TBitMatrix& mapping = parser.mappingMatrix();
    ASSERT_EQ(mapping.width(), 28);
    ASSERT_EQ(mapping.height(), 28);
    TBitMatrix expected(28);
    expected.setBit(14, 14, true);
    expected.setBit(13, 0, true);
    // Comparing the whole matrix also proves that nothing but the two modules is dark.
    EXPECT_EQ(mapping.toString(), expected.toString());

    // A rectangular size keeps its single region.
    const TBitMatrixParser rectangular(TBitMatrix(26, 12));
    ASSERT_TRUE(rectangular.version());
    EXPECT_EQ(rectangular.version()->versionNumber(), 27);
    EXPECT_EQ(rectangular.mappingMatrix().width(), 24);
    EXPECT_EQ(rectangular.mappingMatrix().height(), 10);

    // Sizes that are not in the table give no version.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{11, 11}, {6, 6}, {146, 146}, {10, 12}, {8, 18}})
        EXPECT_FALSE(TBitMatrixParser(TBitMatrix(w, h)).version()) << w << "x" << h;
}

namespace {

// For each block, the index in the raw stream of each of its codewords: the stream is split
// twice, once carrying the low and once the high byte of every index.
std::vector<std::vector<int>> rawIndexes(int count, const TVersion& version) {
    // An index such as 1550 does not fit in one byte, so it travels as low byte 14 and high byte
    // 6, and 6 * 256 + 14 gives it back.
    std::vector<uint8_t> low(static_cast<size_t>(count)), high(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        low[static_cast<size_t>(i)] = static_cast<uint8_t>(i & 0xFF);
        high[static_cast<size_t>(i)] = static_cast<uint8_t>(i >> 8);
    }
    // Both streams have the same length and version, so they are split alike and the two halves of
    // an index land at the same place.
    const auto lowBlocks = TDataBlock::getDataBlocks(low, version);
    const auto highBlocks = TDataBlock::getDataBlocks(high, version);
    std::vector<std::vector<int>> result;
    for (size_t k = 0; k < lowBlocks.size(); ++k) {
        std::vector<int> indexes;
        for (size_t i = 0; i < lowBlocks[k].codewords().size(); ++i)
            indexes.push_back(highBlocks[k].codewords()[i] << 8 | lowBlocks[k].codewords()[i]);
        result.push_back(indexes);
    }
    return result;
}

} // namespace

TEST(DataMatrixDataBlockTest, SingleBlockIsTheStreamItself) {
    // Three data codewords followed by five for error correction; with one block there is nothing
    // to interleave.
    const std::vector<uint8_t> raw = {142, 164, 186, 114, 25, 5, 88, 102};
    const auto blocks = TDataBlock::getDataBlocks(raw, *TVersion::getVersionForDimensions(10, 10));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].numDataCodewords(), 3);
    EXPECT_EQ(blocks[0].codewords(), raw);
}

TEST(DataMatrixDataBlockTest, BlocksTakeTurnsInTheStream) {
    // 52 x 52: two blocks of 102 data and 42 error-correction codewords.
    const auto blocks = rawIndexes(288, *TVersion::getVersionForDimensions(52, 52));
    ASSERT_EQ(blocks.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(blocks[k].size(), 144u);
        // Both blocks have equal data and error-correction parts, so one formula covers the whole
        // stream: error correction starts at i = 102, raw index 204.
        for (size_t i = 0; i < 144; ++i) EXPECT_EQ(blocks[k][i], static_cast<int>(2 * i + k)) << k << " " << i;
    }
}

TEST(DataMatrixDataBlockTest, LargestSizeHasTwoShorterBlocks) {
    const TVersion& version = *TVersion::getVersionForDimensions(144, 144);
    // The zero-filled stream serves just to read the data codeword counts, which rawIndexes does
    // not return.
    const auto sizes = TDataBlock::getDataBlocks(std::vector<uint8_t>(2178), version);
    const auto blocks = rawIndexes(2178, version);
    ASSERT_EQ(blocks.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        const bool shorter = k >= 8;
        EXPECT_EQ(sizes[k].numDataCodewords(), shorter ? 155 : 156);
        ASSERT_EQ(blocks[k].size(), shorter ? 217u : 218u);
        EXPECT_EQ(blocks[k][0], static_cast<int>(k));
        // Index 154 is the last data codeword that all ten blocks have, so up to here each row
        // takes ten places.
        EXPECT_EQ(blocks[k][154], static_cast<int>(1540 + k));
    }
    // Only the eight longer blocks have a 156th data codeword ...
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(blocks[k][155], static_cast<int>(1550 + k));
    // ... and each error-correction row starts with the two shorter blocks.
    EXPECT_EQ(blocks[8][155], 1558);
    // There are 8 * 156 + 2 * 155 = 1558 data codewords, so raw index 1558 is the first one for
    // error correction.
    EXPECT_EQ(blocks[9][155], 1559);
    // Block 0 comes third in the row, after blocks 8 and 9, and its own error correction starts at
    // 156 because it has one more data codeword.
    EXPECT_EQ(blocks[0][156], 1560);
    // The last of the 62 error-correction rows starts at 1558 + 61 * 10 = 2168; block 7 closes it
    // nine places later.
    EXPECT_EQ(blocks[7][217], 2177);

    // A stream one codeword short of the version's total is refused, not split into uneven blocks.
    EXPECT_THROW(TDataBlock::getDataBlocks(std::vector<uint8_t>(2177), version), EArgumentError);
}
