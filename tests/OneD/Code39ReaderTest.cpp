#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "OneDRowBuilder.h"
#include "barcode/OneD/Code39Reader.h"

namespace barcode {
namespace {

using test::TModuleRow;

// Appends one character: five bars and four spaces, narrow 1 and wide `wide` modules. The
// encodation is rebuilt from its structure (ten bar patterns times four space patterns, and
// four characters with three wide spaces) rather than copied from the reader's table.
void appendCode39Character(TModuleRow& row, char c, int wide) {
    static constexpr std::string_view kGroups[4] = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ-. *"};
    static constexpr std::string_view kBars[10] = {"10001", "01001", "11000", "00101", "10100",
                                                   "01100", "00011", "10010", "01010", "00110"};
    static constexpr std::string_view kGroupSpaces[4] = {"0100", "0010", "0001", "1000"};
    static constexpr std::string_view kShiftChars = "$/+%";
    static constexpr std::string_view kShiftSpaces[4] = {"1110", "1101", "1011", "0111"};

    std::string_view bars = "00000";
    std::string_view spaces;
    for (size_t g = 0; g < 4; ++g) {
        if (const size_t i = kGroups[g].find(c); i != std::string_view::npos) {
            bars = kBars[i];
            spaces = kGroupSpaces[g];
        }
    }
    if (const size_t i = kShiftChars.find(c); i != std::string_view::npos) spaces = kShiftSpaces[i];
    ASSERT_FALSE(spaces.empty()) << "no Code 39 character " << c;
    for (size_t i = 0; i < 5; ++i) {
        row.dark(bars[i] == '1' ? wide : 1);
        if (i < 4) row.light(spaces[i] == '1' ? wide : 1);
    }
}

// "*" + data + "*" with one narrow gap between characters and quiet zones of `quiet` modules.
TModuleRow code39Row(std::string_view data, int wide = 3, int quiet = 10) {
    TModuleRow row;
    row.light(quiet);
    const std::string symbol = "*" + std::string(data) + "*";
    for (size_t i = 0; i < symbol.size(); ++i) {
        if (i > 0) row.light(1);
        appendCode39Character(row, symbol[i], wide);
    }
    row.light(quiet);
    return row;
}

std::optional<std::string> decodeText(TCode39Reader& reader, const TBitArray& row) {
    auto result = reader.decodeRow(7, row, nullptr);
    if (!result) return std::nullopt;
    EXPECT_EQ(result->format(), TBarcodeFormat::CODE_39);
    return result->text();
}

TEST(Code39Reader, NarrowWideClassification) {
    struct Case {
        std::array<int, 9> widths;
        int word;
    };
    for (const Case& c : std::vector<Case>{
             {{1, 1, 1, 3, 3, 1, 3, 1, 1}, 52}, // "0"
             {{2, 2, 2, 6, 7, 2, 5, 2, 2}, 52}, // uneven pixels still classify
             {{3, 1, 3, 1, 3, 1, 3, 1, 1}, -1}, // four equally wide elements
             {{1, 1, 1, 3, 1, 1, 3, 1, 1}, -1}, // only two wide elements
             {{1, 1, 1, 2, 2, 1, 4, 1, 1}, -1}, // one wide element as wide as the two others together
             {{1, 1, 1, 2, 2, 1, 3, 1, 1}, 52}, // just narrower than the two others
             {{2, 2, 2, 2, 2, 2, 2, 2, 2}, -1}, // nothing wide
         }) {
        EXPECT_EQ(TCode39Reader::widthsToWord(c.widths), c.word) << c.widths[6];
    }
}

namespace {

// The classification as a plain search: raise the threshold through the widths present, from the
// narrowest, until at most three elements are wider than it.
int classifyByRaisingThreshold(std::span<const int> counters) {
    int floor = 0;
    while (true) {
        int threshold = INT_MAX;
        for (const int counter : counters)
            if (counter > floor && counter < threshold) threshold = counter;
        floor = threshold;
        int wideCount = 0, wideTotal = 0, word = 0;
        for (size_t i = 0; i < counters.size(); ++i)
            if (counters[i] > threshold) {
                word |= 1 << (counters.size() - 1 - i);
                ++wideCount;
                wideTotal += counters[i];
            }
        if (wideCount < 3) return -1;
        if (wideCount == 3) {
            for (const int counter : counters)
                if (counter > threshold && counter * 2 >= wideTotal) return -1;
            return word;
        }
    }
}

} // namespace

TEST(Code39Reader, ClassificationAgreesWithRaisingTheThreshold) {
    std::mt19937 random(39);
    for (const int maxWidth : {2, 3, 4, 6, 12}) {
        std::uniform_int_distribution<int> width(1, maxWidth);
        for (int trial = 0; trial < 20000; ++trial) {
            std::array<int, 9> counters{};
            for (int& counter : counters) counter = width(random);
            const int word = classifyByRaisingThreshold(counters);
            ASSERT_EQ(TCode39Reader::widthsToWord(counters), word) << ::testing::PrintToString(counters);
            ASSERT_EQ(TCode39Reader::isStartStopWord(counters), word == TCode39Reader::START_STOP_WORD)
                << ::testing::PrintToString(counters);
        }
    }
    // Other lengths: too short for three wide elements, and a long run.
    for (const std::vector<int>& counters :
         std::vector<std::vector<int>>{{5, 1, 5}, {3, 1, 1, 3}, {2, 9, 1, 8, 1, 7, 1, 1, 1, 1, 1}})
        EXPECT_EQ(TCode39Reader::widthsToWord(counters), classifyByRaisingThreshold(counters));
}

TEST(Code39Reader, TableHasEveryCharacterOnce) {
    for (size_t i = 0; i < TCode39Reader::CODE39_ALPHABET.size(); ++i) {
        const auto c = TCode39Reader::wordToCharacter(TCode39Reader::CODE39_ENCODINGS[i]);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(*c, TCode39Reader::CODE39_ALPHABET[i]);
    }
    EXPECT_FALSE(TCode39Reader::wordToCharacter(0).has_value());
}

TEST(Code39Reader, CheckDigitAndFullAsciiOptions) {
    struct Case {
        std::string data;
        bool checkDigit, extended;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"CODE39", false, false, "CODE39"},
        {"0123456789", false, false, "0123456789"},
        {"CODE39W", false, false, "CODE39W"}, // the check character is kept without the option
        {"CODE39W", true, false, "CODE39"},   // 75 mod 43 = 32, the value of W
        {"CODE39X", true, false, std::nullopt},
        {"A$6", true, false, "A$"}, // 10 + 39 = 49, 49 mod 43 = 6
        {"A$5", true, false, std::nullopt},
        {"", false, false, std::nullopt}, // start directly followed by stop
        {"", true, false, std::nullopt},
        {"0", true, false, std::nullopt},           // only the check character is left
        {"+H+E+L+L+O", false, false, "+H+E+L+L+O"}, // pairs are kept without full-ASCII mode
        {"+H+E+L+L+O", false, true, "hello"},
        {"$M$J/A/O/Z%F%J%K%O%P%T%V%W", false, true, std::string("\r\n!/:;?[_{\x7f@`")},
        {"%A%E", false, true, std::string("\x1b\x1f")},
        {"%U", false, true, std::string(1, '\0')},
        {"AB$", false, true, std::nullopt}, // shift character in the last position
        {"%X", false, true, std::nullopt},
        {"/P", false, true, std::nullopt},
        {"+1", false, true, std::nullopt},
        {"+A+BH", true, true, "ab"}, // the check character covers the pairs: 103 mod 43 = 17
        {"+A+BH", true, false, "+A+B"},
    };
    for (const Case& c : cases) {
        TCode39Reader reader(c.checkDigit, c.extended);
        EXPECT_EQ(decodeText(reader, code39Row(c.data).toBits()), c.expected)
            << c.data << " check=" << c.checkDigit << " extended=" << c.extended;
    }
}

TEST(Code39Reader, SpaceAfterStopCharacter) {
    // The stop character is 15 modules wide: at least 7.5 light modules must follow it,
    // unless the row ends first.
    struct Case {
        int lightAfterStop;
        bool darkAfter;
        bool found;
    };
    for (const Case& c : std::vector<Case>{{7, true, false}, {8, true, true}, {3, false, true}, {0, false, true}}) {
        TModuleRow row = code39Row("AB", 3, 10);
        row.modules.resize(row.modules.size() - 10); // drop the trailing quiet zone
        row.light(c.lightAfterStop);
        if (c.darkAfter) row.dark(3).light(10);
        TCode39Reader reader;
        EXPECT_EQ(decodeText(reader, row.toBits(2)).has_value(), c.found) << c.lightAfterStop;
    }
}

TEST(Code39Reader, NoQuietZoneNeededBeforeStart) {
    TCode39Reader reader;
    EXPECT_EQ(decodeText(reader, code39Row("X-1", 2, 0).toBits()), "X-1");
}

TEST(Code39Reader, GarbageBeforeStartAndAfterData) {
    TModuleRow row;
    row.light(3).dark(2).light(1).dark(1).light(4); // bars that form no start character
    const TModuleRow symbol = code39Row("Q7", 3, 6);
    row.modules.insert(row.modules.end(), symbol.modules.begin(), symbol.modules.end());
    TCode39Reader reader;
    EXPECT_EQ(decodeText(reader, row.toBits()), "Q7");

    // A stop character that never comes answers nothing.
    TModuleRow open;
    open.light(10);
    for (char c : std::string_view("*AB")) {
        appendCode39Character(open, c, 3);
        open.light(1);
    }
    open.light(10);
    EXPECT_FALSE(decodeText(reader, open.toBits()).has_value());
}

TEST(Code39Reader, ResultPointsAreCharacterCentres) {
    // Start character at [10, 25), "A" and "B" after one-module gaps, stop character at [58, 73).
    TCode39Reader reader;
    const auto result = reader.decodeRow(7, code39Row("AB").toBits(), nullptr);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->resultPoints().size(), 2u);
    EXPECT_EQ(result->resultPoints()[0], TResultPoint(17.5f, 7.0f));
    EXPECT_EQ(result->resultPoints()[1], TResultPoint(65.5f, 7.0f));
    EXPECT_TRUE(result->rawBytes().empty());
    EXPECT_EQ(result->resultMetaData(), nullptr);
}

TEST(Code39Reader, ReusedReaderForgetsEarlierRows) {
    TCode39Reader reader(true, true);
    EXPECT_EQ(decodeText(reader, code39Row("+A+BH").toBits()), "ab");
    EXPECT_FALSE(decodeText(reader, code39Row("+A+BG").toBits()).has_value());
    EXPECT_EQ(decodeText(reader, code39Row("XX").toBits(3)), "X"); // X has the value 33, its own check
}

} // namespace
} // namespace barcode
