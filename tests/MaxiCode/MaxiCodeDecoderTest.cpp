// MaxiCode decoding from module grids drawn by an independent encoder (its hex dump: 33 rows of
// 30 modules, leftmost module in the top bit): every mode, the primary message put into the text,
// code-set latches, shifts and locks, numeric shift, ECI, structured append; errors up to the
// correction capacity of each block and past it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "barcode/MaxiCode/MaxiCodeDecoder.h"

using namespace barcode;
using namespace barcode::maxicode;

namespace {

// An index computed in int arithmetic (never negative here).
constexpr size_t idx(int i) { return static_cast<size_t>(i); }

TBitMatrix loadDump(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/maxicode/" + name);
    EXPECT_TRUE(in.good()) << name;
    TBitMatrix grid(GRID_WIDTH, GRID_HEIGHT);
    std::string line;
    for (int y = 0; y < GRID_HEIGHT && std::getline(in, line); ++y) {
        int x = 0;
        for (const char c : line) {
            if (c == ' ') continue;
            const int nibble = std::stoi(std::string(1, c), nullptr, 16);
            for (int b = 3; b >= 0; --b, ++x)
                if (x < GRID_WIDTH && ((nibble >> b) & 1)) grid.setBit(x, y, true);
        }
    }
    return grid;
}

std::array<int, CODEWORD_COUNT> codewordsOf(const std::string& name) {
    const auto codewords = gridCodewords(loadDump(name));
    EXPECT_TRUE(codewords.has_value());
    return codewords.value_or(std::array<int, CODEWORD_COUNT>{});
}

} // namespace

TEST(MaxiCodeDecoder, ModesAndCharacterSets) {
    const struct {
        const char* file;
        int mode;
        bool enhanced;
        std::string text;
    } cases[] = {
        // Mode 2 with the "[)>" RS "01" GS "vv" header: the primary message goes after it.
        {"mode2.txt", 2, false,
         "[)>\x1E"
         "01\x1D"
         "96152382802\x1D"
         "840\x1D"
         "001\x1D"
         "1Z00004951\x1DUPSN\x1D"
         "06X610\x1D"
         "159\x1D"
         "1234567\x1D"
         "1/1\x1D"
         "10.1\x1DY\x1D\x1DPHOENIX\x1D"
         "AZ\x1E\x04"},
        // A postcode shorter than 9 digits keeps its length; no header: primary first.
        {"mode2_short.txt", 2, false,
         "1234\x1D"
         "840\x1D"
         "001\x1DShort postcode"},
        // A mode-3 postcode shorter than 6 characters is padded with spaces, kept as they are.
        {"mode3.txt", 3, false,
         "B1050 \x1D"
         "056\x1D"
         "999\x1DSecondary text here"},
        // Latch B, SHIFT A, 2SHIFT A, 3SHIFT A, locks into C, D and E, numeric shift.
        {"mode4_sets.txt", 4, false,
         "Abc aaaAaaaAAaaaAAAaaa \xC3\x80\xC3\x81\xC3\x82\xC3\x83\xC3\x84\xC3\x85 "
         "\xC3\xA0\xC3\xA1\xC3\xA2\xC3\xA3\xC3\xA4\xC3\xA5 \x01\x02\x03 123456789 x"},
        {"mode5.txt", 5, true, "Enhanced error correction 0123"},
        {"mode6.txt", 6, false, "READER PROGRAM"},
        // Without an ECI bytes are ISO-8859-1; ECI 7 is ISO-8859-5, ECI 26 UTF-8.
        {"latin1.txt", 4, false,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xC2\xB1"},
        {"eci7.txt", 4, false, "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C"},
        {"eci26.txt", 4, false,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        const auto content = decodeGrid(loadDump(c.file));
        ASSERT_TRUE(content.has_value()) << c.file;
        EXPECT_EQ(content->text, c.text) << c.file;
        EXPECT_EQ(content->mode, c.mode) << c.file;
        EXPECT_EQ(content->enhanced, c.enhanced) << c.file;
        EXPECT_EQ(content->structuredAppendIndex, -1) << c.file;
        EXPECT_EQ(content->errorsCorrected, 0) << c.file;
    }
}

TEST(MaxiCodeDecoder, StructuredAppendIsPositionNotText) {
    const auto content = decodeGrid(loadDump("structapp.txt"));
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->text, "PART TWO");
    EXPECT_EQ(content->structuredAppendIndex, 1);
    EXPECT_EQ(content->structuredAppendCount, 3);
}

// Each block corrects up to half its check codewords: primary 5 of 10, standard secondary halves
// 10 of 20 each, enhanced halves 14 of 28. One more error in any block gives nothing.
TEST(MaxiCodeDecoder, ErrorsUpToCapacityAndPast) {
    const struct {
        const char* file;
        int dataCount; // secondary data codewords
        int halfCapacity;
        std::string text;
    } cases[] = {
        {"mode6.txt", 84, 10, "READER PROGRAM"},
        {"mode5.txt", 68, 14, "Enhanced error correction 0123"},
    };
    for (const auto& c : cases) {
        const auto clean = codewordsOf(c.file);
        // Corrupts `count` codewords of the primary message and of each secondary half.
        const auto corrupt = [&](int primaryErrors, int halfErrors) {
            auto damaged = clean;
            for (int k = 0; k < primaryErrors; ++k) damaged[idx(2 * k)] ^= 0x15;
            // Both halves: codeword 20 + 2k (first half) and 21 + 2k (second), spread over data and check.
            for (int k = 0; k < halfErrors; ++k) {
                const int step = (124 / 2) / halfErrors;
                damaged[idx(20 + 2 * k * step)] ^= 0x2A;
                damaged[idx(21 + 2 * k * step)] ^= 0x07;
            }
            return damaged;
        };
        const auto atLimit = decodeCodewords(corrupt(5, c.halfCapacity));
        ASSERT_TRUE(atLimit.has_value()) << c.file;
        EXPECT_EQ(atLimit->text, c.text) << c.file;
        EXPECT_EQ(atLimit->errorsCorrected, 5 + 2 * c.halfCapacity) << c.file;
        EXPECT_FALSE(decodeCodewords(corrupt(6, 0)).has_value()) << c.file;
        EXPECT_FALSE(decodeCodewords(corrupt(0, c.halfCapacity + 1)).has_value()) << c.file;
        // The primary alone is a cheap gate for the locator.
        auto primary = corrupt(5, 0);
        EXPECT_TRUE(correctPrimary(primary)) << c.file;
        EXPECT_EQ(primary, clean) << c.file;
    }
}

TEST(MaxiCodeDecoder, RefusesWhatIsNoSymbol) {
    // Wrong size, an empty grid (every codeword 0: mode 0), a grid full of dark modules, values
    // outside six bits.
    EXPECT_FALSE(decodeGrid(TBitMatrix(30, 32)).has_value());
    EXPECT_FALSE(decodeGrid(TBitMatrix(GRID_WIDTH, GRID_HEIGHT)).has_value());
    TBitMatrix dark(GRID_WIDTH, GRID_HEIGHT);
    dark.setRegion(0, 0, GRID_WIDTH, GRID_HEIGHT);
    EXPECT_FALSE(decodeGrid(dark).has_value());
    auto codewords = codewordsOf("mode6.txt");
    codewords[30] = 64;
    EXPECT_FALSE(decodeCodewords(codewords).has_value());
    // Mode 1 (obsolete) and mode 7 are refused even when their check codewords are right:
    // a mode-6 symbol's mode flipped to 7 is one error, corrected back to 6.
    auto seven = codewordsOf("mode6.txt");
    seven[0] = (seven[0] & ~15) | 7;
    const auto corrected = decodeCodewords(seven);
    ASSERT_TRUE(corrected.has_value());
    EXPECT_EQ(corrected->mode, 6);
}

TEST(MaxiCodeDecoder, ModuleMapCoversEveryCodewordBitOnce) {
    // 144 codewords of 6 bits, except bit 3 of the first one (modes stay below 8).
    std::array<int, static_cast<size_t>(CODEWORD_COUNT) * 6> seen{};
    for (int r = 0; r < GRID_HEIGHT; ++r)
        for (int c = 0; c < GRID_WIDTH; ++c)
            if (const int bit = moduleBit(r, c); bit >= 0) ++seen[static_cast<size_t>(bit)];
    for (int i = 0; i < CODEWORD_COUNT * 6; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i == 3 ? 0 : 1) << i;
    // Odd rows have 29 modules.
    for (int r = 1; r < GRID_HEIGHT; r += 2) EXPECT_EQ(moduleBit(r, 29), -1);
}

// Mode 4 codewords taken as correct: ECI 899 (binary data) reads its bytes one character a byte;
// ECI 1000 names no character set: the bytes are kept and the value told.
TEST(MaxiCodeDecoder, EciOfNoCharacterSetKeepsTheBytes) {
    const struct {
        int first, second; // the two-codeword ECI designator
        std::vector<int> unknownEcis;
    } cases[] = {{32 + 14, 3, {}}, {32 + 15, 40, {1000}}};
    for (const auto& c : cases) {
        std::array<int, CODEWORD_COUNT> codewords{};
        codewords.fill(33); // padding
        codewords[0] = 4;
        const int data[] = {27, c.first, c.second, 1, 2}; // ECI, then "AB" in code set A
        for (size_t k = 0; k < std::size(data); ++k) codewords[1 + k] = data[k];
        const auto content = interpretCodewords(codewords);
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(content->text, "AB");
        EXPECT_EQ(content->unknownEcis, c.unknownEcis);
    }
}
