#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "OneDRowBuilder.h"
#include "barcode/OneD/Code93Reader.h"

namespace barcode {
namespace {

using test::TModuleRow;
using namespace std::string_literals;

// Module widths (bar, space, bar, space, bar, space) of every character, in value order;
// "a" .. "d" are the shift characters and "*" is start/stop.
constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";
constexpr std::array<std::string_view, 48> kWidths = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211", "111141"};

// The two check characters: C weighted 1..20 from the right over the data, K weighted 1..15
// over the data and C.
std::string withCheckCharacters(std::string data) {
    for (int weightMax : {20, 15}) {
        int total = 0;
        int weight = 1;
        for (size_t i = data.size(); i-- > 0;) {
            total += weight * static_cast<int>(kCharacters.find(data[i]));
            weight = weight == weightMax ? 1 : weight + 1;
        }
        data.push_back(kCharacters[static_cast<size_t>(total % 47)]);
    }
    return data;
}

// Start, the characters as given (check characters included), stop and the termination bar.
TModuleRow code93Row(std::string_view characters, int quiet = 10, bool terminationBar = true) {
    TModuleRow row;
    row.light(quiet);
    const std::string symbol = "*" + std::string(characters) + "*";
    for (char c : symbol) {
        const size_t index = kCharacters.find(c);
        EXPECT_NE(index, std::string_view::npos) << c;
        bool dark = true;
        for (char width : kWidths[index]) {
            if (dark) {
                row.dark(width - '0');
            } else {
                row.light(width - '0');
            }
            dark = !dark;
        }
    }
    if (terminationBar) row.dark(1);
    row.light(quiet);
    return row;
}

std::optional<std::string> decodeText(const TBitArray& row) {
    TCode93Reader reader;
    auto result = reader.decodeRow(3, row, nullptr);
    if (!result) return std::nullopt;
    EXPECT_EQ(result->format(), TBarcodeFormat::CODE_93);
    return result->text();
}

TEST(Code93Reader, ModuleWords) {
    struct Case {
        std::array<int, 6> widths;
        int word;
    };
    for (const Case& c : std::vector<Case>{
             {{2, 6, 2, 2, 2, 4}, 276},     // 1 3 1 1 1 2: "0"
             {{3, 8, 2, 3, 2, 5}, 276},     // uneven pixels round to the same modules
             {{1, 1, 1, 1, 4, 1}, 350},     // start/stop
             {{1, 1, 1, 1, 1, 13}, -1},     // an element of 6.5 modules
             {{1, 10, 10, 10, 10, 10}, -1}, // an element that rounds to no module
         }) {
        EXPECT_EQ(TCode93Reader::widthsToModules(c.widths), c.word) << c.widths[0] << "," << c.widths[5];
    }
    for (size_t i = 0; i < kCharacters.size(); ++i) {
        std::array<int, 6> widths{};
        for (size_t k = 0; k < 6; ++k) widths[k] = 3 * (kWidths[i][k] - '0');
        const auto c = TCode93Reader::wordToCharacter(TCode93Reader::widthsToModules(widths));
        ASSERT_TRUE(c.has_value()) << kCharacters[i];
        EXPECT_EQ(*c, kCharacters[i]);
    }
}

// The start search's division-free test answers as the rounding of every element does, on windows
// of random widths around the start/stop proportions 1:1:1:1:4:1 and far from them.
TEST(Code93Reader, StartStopTestAgreesWithModuleWords) {
    std::mt19937 random(93);
    int starts = 0;
    for (const int scale : {1, 2, 3, 5, 8}) {
        std::uniform_int_distribution<int> jitter(-scale, scale);
        for (int trial = 0; trial < 20000; ++trial) {
            std::array<int, 6> counters{1, 1, 1, 1, 4, 1};
            for (int& counter : counters) counter = std::max(0, counter * scale + jitter(random));
            const bool expected = TCode93Reader::widthsToModules(counters) == TCode93Reader::CODE93_START_STOP_WORD;
            ASSERT_EQ(TCode93Reader::isStartStopWord(counters), expected) << ::testing::PrintToString(counters);
            starts += expected ? 1 : 0;
        }
    }
    EXPECT_GT(starts, 1000); // both answers were exercised
    EXPECT_LT(starts, 90000);
    EXPECT_FALSE(TCode93Reader::isStartStopWord(std::array<int, 5>{1, 1, 1, 1, 4}));
}

TEST(Code93Reader, CheckCharacters) {
    ASSERT_EQ(withCheckCharacters("TEST93"), "TEST93+6");
    EXPECT_TRUE(TCode93Reader::verifyCheckCharacters("TEST93+6"));
    // A long text makes both weights wrap around.
    const std::string longText = withCheckCharacters("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    EXPECT_TRUE(TCode93Reader::verifyCheckCharacters(longText));

    struct Case {
        std::string characters;
        std::optional<std::string> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"TEST93+6", "TEST93"},
             {"TEST93-6", std::nullopt}, // wrong C
             {"TEST93+7", std::nullopt}, // wrong K
             {"TEST94+6", std::nullopt}, // changed data
             {longText, longText.substr(0, longText.size() - 2)},
             {"+6", std::nullopt}, // nothing but check characters
             {"", std::nullopt},   // start directly followed by stop
             {"6", std::nullopt},  // fewer than two characters
         }) {
        EXPECT_EQ(decodeText(code93Row(c.characters).toBits()), c.expected) << c.characters;
    }
}

TEST(Code93Reader, FullAsciiShifts) {
    struct Case {
        std::string data;
        std::optional<std::string> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"dHdI", "hi"},
             {"bU", "\0"s},
             {"aMaJ", "\r\n"},
             {"bAbEbFbJbKbObPbTbVbW", "\x1b\x1f;?[_{\x7f@`"},
             {"cAcOcZ", "!/:"},
             {"A-. $/+%", "A-. $/+%"}, // the punctuation characters stand for themselves
             {"Ad", std::nullopt},     // shift character in the last position
             {"d1", std::nullopt},
             {"bX", std::nullopt},
             {"cP", std::nullopt},
             {"dd", std::nullopt},
         }) {
        EXPECT_EQ(decodeText(code93Row(withCheckCharacters(c.data)).toBits(2)), c.expected) << c.data;
    }
}

TEST(Code93Reader, TerminationBarIsRequired) {
    const std::string characters = withCheckCharacters("CODE 93");
    EXPECT_EQ(decodeText(code93Row(characters).toBits()), "CODE 93");
    EXPECT_FALSE(decodeText(code93Row(characters, 10, false).toBits()).has_value());
    // The stop character reaching the row's end leaves no room for the bar either.
    EXPECT_FALSE(decodeText(code93Row(characters, 0, false).toBits()).has_value());
    // No quiet zone is needed before the start character.
    EXPECT_EQ(decodeText(code93Row(characters, 0, true).toBits()), "CODE 93");
}

TEST(Code93Reader, ResultPointsAndCallback) {
    // Scaled by 2: start character at [10, 28), stop character 18 pixels wide.
    const std::string characters = withCheckCharacters("AB");
    const int stopStart = 28 + 18 * static_cast<int>(characters.size());
    std::vector<TResultPoint> reported;
    THints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              TResultPointEventObject([&reported](const TResultPoint& point) { reported.push_back(point); }));

    TCode93Reader reader;
    TModuleRow row;
    row.light(5);
    const TModuleRow symbol = code93Row(characters, 0);
    row.modules.insert(row.modules.end(), symbol.modules.begin(), symbol.modules.end());
    row.light(5);
    const auto result = reader.decodeRow(4, row.toBits(2), &hints);
    ASSERT_TRUE(result);
    const std::vector<TResultPoint> expected = {{19.0f, 4.0f}, {static_cast<float>(stopStart + 9), 4.0f}};
    EXPECT_EQ(result->resultPoints(), expected);
    EXPECT_EQ(reported, expected);
}

} // namespace
} // namespace barcode
