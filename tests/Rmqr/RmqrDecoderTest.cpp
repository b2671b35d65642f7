// rMQR decoding from module grids drawn by an independent encoder (hex rows, one bit a module,
// set = dark): sizes, both EC levels, every mode, ECI and GS1; the format information; grids that
// must be refused.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "barcode/Rmqr/RmqrDecoder.h"
#include "barcode/Rmqr/RmqrVersion.h"

using namespace barcode;
using namespace barcode::rmqr;

namespace {

// Rows of hexadecimal digits separated by '|', the leftmost module in the top bit.
TBitMatrix gridFromHex(int width, int height, const std::string& rows) {
    TBitMatrix grid(width, height);
    std::istringstream in(rows);
    std::string row;
    for (int y = 0; y < height && std::getline(in, row, '|'); ++y) {
        int x = 0;
        for (const char c : row) {
            if (c == ' ') continue;
            const int nibble = std::stoi(std::string(1, c), nullptr, 16);
            for (int b = 3; b >= 0 && x < width; --b, ++x)
                if ((nibble >> b) & 1) grid.setBit(x, y, true);
        }
    }
    return grid;
}

struct TGridCase {
    const char* name;
    int width;
    int height;
    const char* rows;
    const char* text;
    const char* ecLevel;
};

const TGridCase GRIDS[] = {
    {"R7x43 M numeric", 43, 7,
     "FE AA AE AA AA E|82 58 7A CC D8 A|BA B9 0F 06 BF E|BA 63 11 5E C2 2|BA 27 EF A2 92 A|82 FF 1B F2 3A 2|FE AA AE "
     "AA "
     "AB E",
     "12345", "M"},
    {"R11x27 H alphanumeric", 27, 11,
     "FE AA AA E|82 6B 3A A|BA 1C 48 E|BA F6 87 0|BA 58 73 A|82 E4 9E 4|FE 57 AB E|00 50 32 2|E2 62 3E A|BC 72 5A 2|EA "
     "AA AB E",
     "ABC", "H"},
    {"R17x139 M alphanumeric, four blocks", 139, 17,
     "FE AA AA BA AA AA AB AA AA AA BA AA AA AB AA AA AA E|82 44 49 AF CA D5 42 B3 81 5A 2A B0 58 FE B9 F2 85 2|BA E9 "
     "69 39 2C 95 1F 93 21 FA BB E5 0C AF 83 58 11 2|BA 4B 7F 81 04 83 F0 66 1C 87 E1 4C A7 C4 5E 8D 7A 4|BA 01 FD F6 "
     "9D 11 A7 EC 16 8D D4 19 E2 83 F0 67 DF 6|82 05 45 CB CA C6 4C BB 45 5A 0E 83 58 36 AD 72 B5 8|FE F1 E5 35 E8 A5 "
     "1D 13 E5 F8 9B D7 0C 61 8F 10 11 2|00 8B 3F 09 4F B1 F0 66 90 C4 E2 7C A7 C8 5A 4D CA 0|EA 61 79 DE 2A F2 A7 EC "
     "1A EE DF 39 E2 8F F0 62 9E 2|41 75 41 AB 2A 27 4C BB 4D AF 01 83 58 36 AD 17 75 0|93 61 E4 75 5D 0D 1F 13 E7 0D "
     "95 D7 0C 61 8F B7 F1 A|32 4B 1C 49 26 25 F2 66 93 58 AE FC A7 C8 5A 72 1B C|E6 61 5B 7E 13 B6 65 EC 39 F2 9F F9 "
     "E2 8F F3 48 37 E|41 F7 50 88 0D 23 8E BB 7C A7 C1 4B 58 06 8F 15 66 2|97 A7 E5 7B 5D 89 DF D1 D6 0D 79 1B 0C 53 "
     "CF A5 F6 A|BA C9 0F 6D 16 ED F2 E5 83 58 2E F0 24 FA D8 72 06 2|EA AA AA BA AA AA AB AA AA AA BA AA AA AB AA AA "
     "AB E",
     "HELLO-RMQR-139", "M"},
    {"R13x139 H byte, four blocks", 139, 13,
     "FE AA AA BA AA AA AB AA AA AA BA AA AA AB AA AA AA E|82 7E EF 29 5A 45 92 AB FA 30 A9 23 D7 3A 87 F0 D7 A|BA 4A "
     "3C BD 05 C6 17 A8 4A CE F9 E2 D0 7F FE 19 25 E|BA D4 F1 6B 2E 6B B8 8F 8A 64 C0 10 55 CE A3 4E 12 8|BA 7A AA 59 "
     "56 D5 F7 ED 6D 66 DB 9C 04 93 21 64 63 6|82 02 E8 89 98 55 C2 E3 37 31 81 20 69 3E 16 39 99 0|FE EE 3D B5 10 D6 "
     "E7 DA 74 C2 37 ED 38 79 BD 91 0D 2|00 F6 D2 A2 39 5B 18 EF 78 24 4F 1F 9C CE 22 6E 7D 4|AD 86 97 F0 66 89 07 3C "
     "6D CB DF 92 CF AB 64 74 C3 E|54 58 DD A6 B8 CE 70 D6 FC 8E A4 10 A4 BE D9 25 96 2|86 0C 59 B8 F8 FB 67 90 37 BB "
     "39 AD F1 AF 83 D1 1A A|AF 77 4A AB F1 6B 9A DE BA 6C 2E AF BF 5A E6 2C 66 2|EA AA AA BA AA AA AB AA AA AA BA AA "
     "AA AB AA AA AB E",
     "https://x.example/?q=1", "H"},
    {"R11x77 M kanji", 77, 11,
     "FE AA AA EA AA AA BA AA AA B8|82 C8 0E B7 B9 B0 E8 4A FD C8|BA 55 17 FF 6F 27 3B A1 F6 C8|BA C9 4C 28 C1 8C A8 "
     "FC "
     "CC 50|BA 30 AE 77 AC F5 D2 C0 3F 68|82 DA 88 00 06 0F 63 95 92 B0|FE 9C FE 59 91 D9 F8 57 A0 F8|00 C9 C9 00 3A "
     "77 "
     "6D 01 95 88|F8 F8 A1 F3 43 1A 3D BE AC A8|AC 67 9A B0 B9 B0 EC 4A DF 88|EA AA AA EA AA AA BA AA AA F8",
     "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "M"},
    {"R13x43 M GS1", 43, 13,
     "FE AA AE AA AA E|82 F4 4A 57 D6 2|BA E4 4F 5B 75 6|BA C6 83 57 F9 8|BA AD D6 AD 7B 6|82 61 33 A8 91 0|FE 10 2D "
     "F3 "
     "B8 6|00 0A 3A AA 6D 8|E1 58 EC F1 97 E|53 77 88 9D B6 2|8E 5C CE 18 22 A|91 B2 4B 8F AA 2|EA AA AE AA AB E",
     "011633608898448410MCRC86\x1D"
     "21GQ05KI",
     "M"},
    {"R11x43 M ECI 26", 43, 11,
     "FE AA AE AA AA E|82 02 AB F7 BC A|BA 5A BE 5F A5 6|BA 82 88 19 06 C|BA 42 86 FD 14 E|82 2F 21 B0 52 C|FE 3D E7 "
     "8F 03 "
     "E|00 E0 83 EA BE 2|F7 8E 7F 62 BE A|B1 6F AA E9 A2 2|EA AA AE AA AB E",
     "Gr\xC3\xB6\xC3\x9F"
     "e \xE2\x82\xAC",
     "M"},
    {"R11x139 H, three blocks", 139, 11,
     "FE AA AA BA AA AA AB AA AA AA BA AA AA AB AA AA AA E|82 8D 57 69 74 D7 A2 CC 18 1E 6C 1A FF 6E D4 F0 2D A|BA FD "
     "FF F8 19 FC 6F E1 55 4D FA 3F A7 33 9F 1B 9C E|BA 98 F4 87 9A 2B D0 22 7A 28 2E 19 1D 9C 02 0E 26 C|BA 93 72 10 "
     "A0 42 A1 CB B1 DC D6 04 58 89 30 D6 C2 6|82 4D 07 C7 22 01 8C 02 11 1F 6C C6 F3 60 65 A1 82 0|FE 7D AF FE 22 99 "
     "39 E2 55 49 D0 9E A4 31 CF 9F 37 E|00 CA C4 C3 B2 3F F2 E0 7C 69 6E 98 1E 9C 92 F2 7E 2|E1 10 30 FC BC 42 8F 8A "
     "56 56 39 44 DB 0B B0 52 E6 A|A9 1C 8D 2B 12 21 A2 C2 00 A6 AC 44 31 A2 A7 85 8E 2|EA AA AA BA AA AA AB AA AA AA "
     "BA AA AA AB AA AA AB E",
     "HELLO", "H"},
};

} // namespace

TEST(RmqrDecoder, ReadsEncoderGrids) {
    for (const TGridCase& c : GRIDS) {
        SCOPED_TRACE(c.name);
        const auto result = decodeRmqrGrid(gridFromHex(c.width, c.height, c.rows), nullptr);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->Text, c.text);
        EXPECT_EQ(result->ECLevel, c.ecLevel);
    }
}

// Damage within the EC budget is corrected; the format information survives one wrong copy.
TEST(RmqrDecoder, CorrectsDamage) {
    const TGridCase& c = GRIDS[2];
    TBitMatrix grid = gridFromHex(c.width, c.height, c.rows);
    // A burst of data modules in the middle (a few codewords of one block at most per column).
    for (int x = 60; x < 64; ++x)
        for (int y = 4; y < 12; ++y) grid.flip(x, y);
    // The copy next to the finder: every bit wrong.
    for (int bit = 0; bit < 18; ++bit) {
        const TModule m = formatModuleNearFinder(bit);
        grid.flip(m.x, m.y);
    }
    const auto result = decodeRmqrGrid(grid, nullptr);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Text, c.text);
}

TEST(RmqrDecoder, RefusesGridsThatAreNotThatSymbol) {
    const TGridCase& c = GRIDS[0];
    // A size no version has, and the right modules in a grid one column wider.
    EXPECT_FALSE(decodeRmqrGrid(TBitMatrix(44, 7), nullptr));
    const TBitMatrix grid = gridFromHex(c.width, c.height, c.rows);
    TBitMatrix wider(59, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 43; ++x) wider.setBit(x, y, grid.getBit(x, y));
    EXPECT_FALSE(decodeRmqrGrid(wider, nullptr));
    // Both format copies wrong in four bits: no version can be trusted.
    TBitMatrix bad = grid;
    for (int bit = 0; bit < 4; ++bit) {
        const TModule a = formatModuleNearFinder(bit * 4);
        const TModule b = formatModuleNearSubFinder(bit * 4 + 1, 43, 7);
        bad.flip(a.x, a.y);
        bad.flip(b.x, b.y);
    }
    EXPECT_FALSE(decodeRmqrGrid(bad, nullptr));
    // Too many wrong codewords.
    TBitMatrix broken = grid;
    for (int x = 12; x < 36; ++x)
        for (int y = 1; y < 6; ++y) broken.flip(x, y);
    EXPECT_FALSE(decodeRmqrGrid(broken, nullptr));
}

// Every version and level round-trips through either masked copy with up to three wrong bits,
// and the version table holds together (codewords fill the modules left by the fixed patterns).
TEST(RmqrVersionTable, FormatInformationAndCapacities) {
    constexpr uint32_t NEAR_FINDER_MASK = 0x1FAB2;
    constexpr uint32_t NEAR_SUB_FINDER_MASK = 0x20A7B;
    for (int index = 0; index < RMQR_VERSION_COUNT; ++index) {
        for (const bool high : {false, true}) {
            const uint32_t word = formatCodeword(index, high);
            constexpr uint32_t THREE_BITS = 0x421; // bits 0, 5 and 10
            // Either copy alone (the other unreadable), and one copy with three wrong bits.
            for (const auto& [nearFinder, nearSubFinder] :
                 {std::pair{word ^ NEAR_FINDER_MASK, 0u}, std::pair{0u, word ^ NEAR_SUB_FINDER_MASK},
                  std::pair{word ^ NEAR_FINDER_MASK ^ THREE_BITS, ~0u}}) {
                const auto format = decodeFormat(nearFinder, nearSubFinder);
                ASSERT_TRUE(format.has_value());
                EXPECT_EQ(format->versionIndex, index);
                EXPECT_EQ(format->highEc, high);
            }
        }
        const TRmqrVersion& v = *rmqrVersion(index);
        const TBitMatrix functions = functionPatternMask(v);
        int dataModules = 0;
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) dataModules += functions.getBit(x, y) ? 0 : 1;
        EXPECT_EQ(dataModules / 8, v.totalCodewords) << index;
        for (const TRmqrBlocks& b : {v.levelM, v.levelH})
            EXPECT_EQ(b.numDataCodewords + b.numBlocks * b.ecPerBlock, v.totalCodewords) << index;
    }
    EXPECT_EQ(rmqrVersion(32), nullptr);
    EXPECT_EQ(rmqrVersionIndex(139, 17), 31);
    EXPECT_EQ(rmqrVersionIndex(27, 7), -1);
}
