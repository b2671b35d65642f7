// Han Xin: the layout of every version against its codeword blocks, grids as an independent
// encoder (zint) drew them in every mode, level and mask, damaged grids, the modes' bit streams,
// and pictures through the public entry point.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "barcode/HanXin/HanXinDecoder.h"
#include "barcode/HanXin/HanXinLayout.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;
using namespace barcode::hanxin;

namespace {

std::string dataPath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/hanxin/" + name; }

// A grid from a zint --dump file: hexadecimal digits a row, modules most significant bit first.
TBitMatrix gridFromDump(const std::string& name) {
    std::ifstream file(dataPath(name));
    std::vector<std::string> rows;
    for (std::string line; std::getline(file, line);) {
        std::string hex;
        for (char c : line)
            if (c != ' ') hex += c;
        if (!hex.empty()) rows.push_back(hex);
    }
    if (rows.empty()) throw std::runtime_error("missing fixture " + name);
    const int n = static_cast<int>(rows.size());
    TBitMatrix grid(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int digit =
                std::stoi(rows[static_cast<size_t>(y)].substr(static_cast<size_t>(x / 4), 1), nullptr, 16);
            if ((digit >> (3 - x % 4)) & 1) grid.setBit(x, y, true);
        }
    return grid;
}

std::string decodedText(const TBitMatrix& grid) {
    const auto result = decodeGrid(grid);
    return result ? result->Text : std::string("<nothing>");
}

class TBitWriter {
public:
    TBitWriter& put(uint32_t value, int numBits) {
        for (int i = numBits - 1; i >= 0; --i) {
            if (FBitCount % 8 == 0) FBytes.push_back(0);
            if ((value >> i) & 1u) FBytes.back() |= static_cast<uint8_t>(0x80u >> (FBitCount % 8));
            ++FBitCount;
        }
        return *this;
    }
    std::string text() const {
        const auto result = decodeData(FBytes, 1);
        return result ? result->Text : std::string("<nothing>");
    }

private:
    std::vector<uint8_t> FBytes;
    int FBitCount = 0;
};

} // namespace

TEST(HanXinLayoutTest, EveryVersionHoldsItsBlocksAtEveryLevel) {
    for (int version = MIN_VERSION; version <= MAX_VERSION; ++version) {
        const TBitMatrix functions = functionModules(version);
        int dataModules = 0;
        for (int y = 0; y < functions.height(); ++y)
            for (int x = 0; x < functions.width(); ++x) dataModules += !functions.getBit(x, y);
        int previousData = dataModules;
        for (int level = 1; level <= 4; ++level) {
            int total = 0;
            for (const TBlockGroup& g : blockGroups(version, level)) {
                EXPECT_GT(g.count, 0);
                EXPECT_LE(g.dataCodewords + g.eccCodewords, 255) << version << " L" << level;
                total += g.count * (g.dataCodewords + g.eccCodewords);
            }
            EXPECT_EQ(total, dataModules / 8) << "version " << version << " L" << level;
            EXPECT_LT(dataCodewords(version, level), previousData) << "version " << version << " L" << level;
            previousData = dataCodewords(version, level);
        }
    }
}

TEST(HanXinDecoderTest, ReadsZintGridsOfEveryModeLevelAndMask) {
    const struct {
        const char* file;
        int version, level, mask;
        std::string text;
    } cases[] = {
        {"v1_l1_m0_numeric.txt", 1, 1, 0, "0123456789"},
        {"v2_l2_m1_text.txt", 2, 2, 1, "Text+text:Mixed{~}"},
        {"v3_l2_m1_binary.txt", 3, 2, 1, "bin\x01\x02\xE4\xB8\xAD\r\n"}, // GB 18030 bytes of 中
        {"v4_l3_m2_region1.txt", 4, 3, 2, "有客院京质务"},
        {"v5_l4_m3_region2.txt", 5, 4, 3, "获膜郎蔷璧诋貂莼"},
        {"v6_l2_m1_double.txt", 6, 2, 1, "助判辖灦惢葕熆"},
        {"v12_l1_m3_four.txt", 12, 1, 3, "梧芋愈㓾㓿捅御"},
        {"v7_l3_m0_eci26.txt", 7, 3, 0, "话称司 – Maple ✓"},
        {"v23_l4_m2_mixed.txt", 23, 4, 2, "效超行中 098617 NIMBUS 12"},
    };
    for (const auto& c : cases) {
        const TBitMatrix grid = gridFromDump(c.file);
        const auto info = readFunctionInfo(grid);
        ASSERT_TRUE(info) << c.file;
        EXPECT_EQ(info->version, c.version) << c.file;
        EXPECT_EQ(info->ecLevel, c.level) << c.file;
        EXPECT_EQ(info->mask, c.mask) << c.file;
        const auto result = decodeGrid(grid);
        ASSERT_TRUE(result) << c.file;
        EXPECT_EQ(result->Text, c.text) << c.file;
        EXPECT_EQ(result->ECLevel, "L" + std::to_string(c.level)) << c.file;
    }
}

TEST(HanXinDecoderTest, CorrectsDamageAndRefusesWhatItCannot) {
    const TBitMatrix clean = gridFromDump("v5_l4_m3_region2.txt");
    const std::string text = "获膜郎蔷璧诋貂莼";
    // One copy of the function information gone: the other still tells the layout.
    TBitMatrix oneCopy = clean;
    const auto copies = functionInfoPositions(clean.width());
    for (const auto& [x, y] : copies[0]) oneCopy.flip(x, y);
    EXPECT_EQ(decodedText(oneCopy), text);
    // A few codewords wrong: level 4 corrects them.
    TBitMatrix damaged = clean;
    for (int y = 10; y < 16; ++y) damaged.flip(12, y);
    EXPECT_EQ(decodedText(damaged), text);
    const auto corrected = decodeGrid(damaged);
    ASSERT_TRUE(corrected);
    EXPECT_GT(corrected->ErrorsCorrected, 0);
    // Most of the middle rows wrong: no text at all rather than a wrong one.
    TBitMatrix ruined = clean;
    for (int y = 9; y < 22; ++y)
        for (int x = 0; x < clean.width(); x += 2) ruined.flip(x, y);
    EXPECT_FALSE(decodeGrid(ruined));
    // Turned a quarter: the finders are not where the layout has them.
    TBitMatrix turned(clean.width());
    for (int y = 0; y < clean.height(); ++y)
        for (int x = 0; x < clean.width(); ++x)
            if (clean.getBit(x, y)) turned.setBit(clean.width() - 1 - y, x, true);
    EXPECT_FALSE(decodeGrid(turned));
    // A size that is no Han Xin size.
    EXPECT_FALSE(decodeGrid(TBitMatrix(24)));
}

TEST(HanXinDecoderTest, NumericGroupsEndAsTheirClosingValueSays) {
    EXPECT_EQ(TBitWriter().put(1, 4).put(7, 10).put(1021, 10).text(), "7");
    EXPECT_EQ(TBitWriter().put(1, 4).put(7, 10).put(1022, 10).text(), "07");
    EXPECT_EQ(TBitWriter().put(1, 4).put(7, 10).put(1023, 10).text(), "007");
    EXPECT_EQ(TBitWriter().put(1, 4).put(123, 10).put(45, 10).put(1022, 10).text(), "12345");
    // A group longer than the closing value allows, a value between 1000 and 1020, no closing.
    EXPECT_EQ(TBitWriter().put(1, 4).put(123, 10).put(1021, 10).text(), "<nothing>");
    EXPECT_EQ(TBitWriter().put(1, 4).put(1005, 10).put(1023, 10).text(), "<nothing>");
    EXPECT_EQ(TBitWriter().put(1, 4).put(123, 10).text(), "<nothing>");
}

TEST(HanXinDecoderTest, ModesFollowOneAnother) {
    // Text: letters, the second subset and back, then the end of text mode.
    EXPECT_EQ(TBitWriter()
                  .put(2, 4)
                  .put(10, 6)
                  .put(36, 6)
                  .put(62, 6)
                  .put(28, 6)
                  .put(13, 6)
                  .put(62, 6)
                  .put(1, 6)
                  .put(63, 6)
                  .text(),
              "Aa \r1");
    // Region one (its first character, a symbol of its second part, the letters' part), a switch
    // to region two and its first character, then numeric after the end of the Chinese modes.
    EXPECT_EQ(TBitWriter()
                  .put(4, 4)
                  .put(0, 12)
                  .put(0xEB0, 12)
                  .put(0xFCA, 12)
                  .put(0xFFE, 12)
                  .put(0, 12)
                  .put(0xFFF, 12)
                  .put(1, 4)
                  .put(42, 10)
                  .put(1022, 10)
                  .put(0, 4)
                  .text(),
              "啊\u3000\u0101亍42");
    // Double-byte and four-byte characters.
    EXPECT_EQ(TBitWriter().put(6, 4).put(0, 15).put(0x7FFF, 15).put(7, 4).put(0, 21).text(), "丂\u0080");
    // ECI 26: binary bytes that follow are UTF-8.
    EXPECT_EQ(TBitWriter().put(8, 4).put(26, 8).put(3, 4).put(2, 13).put(0xC3, 8).put(0xA9, 8).text(), "é");
    // A mode this reader does not know, a count past the end, a region value out of range.
    EXPECT_EQ(TBitWriter().put(15, 4).put(0, 12).text(), "<nothing>");
    EXPECT_EQ(TBitWriter().put(3, 4).put(9, 13).put(0x41, 8).text(), "<nothing>");
    EXPECT_EQ(TBitWriter().put(5, 4).put(32 * 94, 12).put(0xFFF, 12).text(), "<nothing>");
}

TEST(HanXinReaderTest, ReadsPicturesTurnedAndSmall) {
    const struct {
        const char* file;
        std::string text;
    } cases[] = {
        {"numeric_small.png", "8629613826951719910366"},
        {"mixed_rot90.png", "效超行中 098617"},
        {"mixed_rot180.png", "效超行中 098617"},
        {"mixed_rot270.png", "效超行中 098617"},
        {"v30_text.png", "A larger symbol with alignment lines, version thirty"},
    };
    for (const auto& c : cases) {
        const Image image = loadImage(dataPath(c.file));
        const std::vector<Symbol> symbols = scan(image.view(), ScanOptions{});
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].format, Format::HanXin) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file;
        EXPECT_EQ(symbols[0].points.size(), 4u) << c.file;
    }
    // A QR code is read as what it is, never as Han Xin.
    const Image qr = loadImage(dataPath("qr_only.png"));
    const std::vector<Symbol> symbols = scan(qr.view(), ScanOptions{});
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].format, Format::QrCode);
}
