/*
 * Runs complete module grids through TQRDecoder and checks the text, the error correction level
 * and the metadata that come back. The grids are loaded by qrtest::loadGrid; some tests transpose
 * or damage their copy before decoding. To damage a chosen block, moduleOfEachCodeword first
 * learns from TBitMatrixParser which module feeds which codeword.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "QrGridFixture.h"
#include "barcode/QrCode/Internal/BitMatrixParser.h"
#include "barcode/QrCode/Internal/Decoder.h"

using namespace barcode;
using namespace barcode::qrcode;

namespace {

const char* const V5_Q_TEXT = "Five-Q has two block groups of 15 and 16 data codewords";

// For each codeword index of the grid, one module that carries one of its bits.
std::map<int, std::pair<int, int>> moduleOfEachCodeword(const TBitMatrix& grid) {
    // The parser works on copies, so grid stays the clean baseline for the flips below.
    TBitMatrix reference = grid;
    const std::vector<uint8_t> codewords = TBitMatrixParser(reference).readCodewords();
    std::map<int, std::pair<int, int>> result;
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            TBitMatrix copy = grid;
            // A codeword whose value changes after this flip carries the module (x, y). The
            // emplace below keeps the first module found for an index and ignores later ones.
            copy.flip(x, y);
            TBitMatrixParser parser(copy);
            const std::vector<uint8_t> changed = parser.readCodewords();
            // Equal sizes also keep changed[i] in range below.
            if (changed.size() != codewords.size()) continue; // format or version information
            for (size_t i = 0; i < codewords.size(); ++i)
                if (changed[i] != codewords[i]) result.emplace(static_cast<int>(i), std::make_pair(x, y));
        }
    }
    return result;
}

} // namespace

TEST(QrDecoderTest, DecodesGridsOfSeveralVersions) {
    struct Case {
        const char* grid;
        std::string text, level;
    };
    for (const Case& c : std::vector<Case>{{"dec_grid_v1_M_01234567.txt", "01234567", "M"},
                                           {"dec_grid_v5_Q.txt", V5_Q_TEXT, "Q"},
                                           {"dec_grid_v7_L.txt", "Version seven carries version information", "L"}}) {
        TBitMatrix bits = qrtest::loadGrid(c.grid);
        auto result = TQRDecoder().decode(bits, nullptr);
        ASSERT_TRUE(result) << c.grid;
        EXPECT_EQ(result->Text, c.text);
        EXPECT_EQ(result->ECLevel, c.level);
        // An upright grid leaves no metadata; the mirrored retry is what puts a
        // TQRCodeDecoderMetaData here.
        EXPECT_FALSE(result->Other.has_value());
    }
}

TEST(QrDecoderTest, RowsOfBooleansDecodeLikeTheMatrix) {
    const TBitMatrix grid = qrtest::loadGrid("dec_grid_v1_M_01234567.txt");
    std::vector<std::vector<bool>> rows(static_cast<size_t>(grid.height()));
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x) rows[static_cast<size_t>(y)].push_back(grid.getBit(x, y));
    auto result = TQRDecoder().decode(rows, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text, "01234567");
    EXPECT_FALSE(TQRDecoder().decode(std::vector<std::vector<bool>>{}, nullptr));
}

TEST(QrDecoderTest, TransposedGridDecodesOnTheMirroredRetry) {
    for (const char* name : {"dec_grid_v1_M_01234567.txt", "dec_grid_v7_L.txt"}) {
        TBitMatrix bits = qrtest::transposed(qrtest::loadGrid(name));
        auto result = TQRDecoder().decode(bits, nullptr);
        ASSERT_TRUE(result) << name;
        // The pointer form of any_cast gives null for an empty or differently typed value instead
        // of throwing.
        const auto* meta = std::any_cast<TQRCodeDecoderMetaData>(&result->Other);
        ASSERT_NE(meta, nullptr);
        EXPECT_TRUE(meta->isMirrored());
    }
}

TEST(QrDecoderTest, OneBlockBeyondItsCapacityFailsTheSymbol) {
    // Version 5-Q: 4 blocks with 18 EC codewords each, so 9 errors per block are correctable.
    // Codewords 0, 4, 8, ... of the stream belong to block 0.
    const TBitMatrix grid = qrtest::loadGrid("dec_grid_v5_Q.txt");
    const auto modules = moduleOfEachCodeword(grid);
    // Version 5-Q holds 2 x 15 + 2 x 16 = 62 data and 4 x 18 = 72 EC codewords, 134 together. A
    // gap in the map would make modules.at throw below.
    ASSERT_EQ(modules.size(), 134u);
    auto damageBlockZero = [&](int errors) {
        TBitMatrix bits = grid;
        for (int k = 0; k < errors; ++k) {
            // One flipped bit spoils one codeword, and Reed-Solomon counts wrong codewords, not
            // bits. Ten errors reach index 36, well within the first 60 positions, where the four
            // blocks take strict turns.
            const auto [x, y] = modules.at(4 * k);
            bits.flip(x, y);
        }
        return TQRDecoder().decode(bits, nullptr);
    };
    auto nine = damageBlockZero(9);
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->Text, V5_Q_TEXT);
    EXPECT_FALSE(damageBlockZero(10));
}

TEST(QrDecoderTest, UnreadableFormatInformationGivesNothing) {
    TBitMatrix bits = qrtest::loadGrid("dec_grid_v1_M_01234567.txt");
    // Overwrite both copies of the format information with a pattern far from every code.
    for (int i = 0; i < 9; ++i) {
        // A version 1 side has 21 modules, so 20 - i runs from 20 down to 12.
        bits.setBit(i, 8, i % 2 == 0);
        bits.setBit(8, i, i % 3 == 0);
        bits.setBit(8, 20 - i, i % 2 == 1);
        bits.setBit(20 - i, 8, i % 3 == 1);
    }
    EXPECT_FALSE(TQRDecoder().decode(bits, nullptr));
    // A QR side is 17 + 4 x version modules, and 23 falls between 21 and 25.
    TBitMatrix notQr(23);
    EXPECT_FALSE(TQRDecoder().decode(notQr, nullptr));
}
