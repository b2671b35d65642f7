#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OneDRowBuilder.h"
#include "barcode/OneD/ITFReader.h"

namespace barcode {
namespace {

using test::TModuleRow;

// Narrow (0) and wide (1) elements of each digit.
constexpr std::array<std::string_view, 10> kDigitWidths = {"00110", "10001", "01001", "11000", "00101",
                                                           "10100", "01100", "00011", "10010", "01010"};

// Start guard, digit pairs (bars carry the first digit, spaces the second) and end guard, with
// narrow and wide elements of the given module counts and light zones of the given widths.
TModuleRow itfSymbol(std::string_view digits, int narrow = 1, int wide = 3) {
    TModuleRow row;
    row.dark(narrow).light(narrow).dark(narrow).light(narrow);
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const std::string_view bars = kDigitWidths[static_cast<size_t>(digits[i] - '0')];
        const std::string_view spaces = kDigitWidths[static_cast<size_t>(digits[i + 1] - '0')];
        for (size_t k = 0; k < 5; ++k) {
            row.dark(bars[k] == '1' ? wide : narrow);
            row.light(spaces[k] == '1' ? wide : narrow);
        }
    }
    row.dark(wide).light(narrow).dark(narrow);
    return row;
}

TModuleRow itfRow(std::string_view digits, int quietBefore = 10, int quietAfter = 10, int narrow = 1, int wide = 3) {
    TModuleRow row;
    row.light(quietBefore);
    const TModuleRow symbol = itfSymbol(digits, narrow, wide);
    row.modules.insert(row.modules.end(), symbol.modules.begin(), symbol.modules.end());
    row.light(quietAfter);
    return row;
}

std::string digitsOfLength(int length) {
    std::string digits;
    for (int i = 0; i < length; ++i) digits.push_back(static_cast<char>('0' + (i * 7 + 3) % 10));
    return digits;
}

std::optional<std::string> decodeText(const TBitArray& row, const THints* hints = nullptr) {
    TITFReader reader;
    auto result = reader.decodeRow(2, row, hints);
    if (!result) return std::nullopt;
    EXPECT_EQ(result->format(), TBarcodeFormat::ITF);
    return result->text();
}

TEST(ITFReader, DigitPatterns) {
    for (int digit = 0; digit < 10; ++digit) {
        std::array<int, 5> widths{};
        for (size_t k = 0; k < 5; ++k) widths[k] = kDigitWidths[static_cast<size_t>(digit)][k] == '1' ? 6 : 2;
        EXPECT_EQ(TITFReader::matchDigitPattern(widths), digit);
    }
    const std::array<int, 5> unclear = {2, 2, 2, 2, 2};
    EXPECT_FALSE(TITFReader::matchDigitPattern(unclear).has_value());

    // Bars 1 1 3 3 1 and spaces 3 1 1 1 3 make the pair "01".
    TModuleRow row;
    row.light(10).runs(TITFReader::ITF_START_GUARD, true);
    row.runs(std::array<int, 10>{1, 3, 1, 1, 3, 1, 3, 1, 1, 3}, true);
    row.runs(std::array<int, 10>{3, 1, 1, 1, 1, 3, 3, 1, 1, 3}, true); // "84"
    row.runs(std::array<int, 10>{3, 3, 3, 3, 1, 1, 1, 1, 1, 1}, true); // "33"
    row.dark(3).light(1).dark(1).light(10);
    EXPECT_EQ(decodeText(row.toBits()), "018433");
}

TEST(ITFReader, DefaultLengths) {
    struct Case {
        int length;
        bool found;
    };
    for (const Case& c : std::vector<Case>{{2, false},
                                           {4, false},
                                           {6, true},
                                           {8, true},
                                           {10, true},
                                           {12, true},
                                           {14, true},
                                           {16, true},
                                           {30, true}}) {
        const std::string digits = digitsOfLength(c.length);
        EXPECT_EQ(decodeText(itfRow(digits).toBits()), c.found ? std::optional(digits) : std::nullopt) << c.length;
        // An empty list of allowed lengths means the default list.
        THints hints;
        hints.put(TDecodeHintType::ALLOWED_LENGTHS, std::vector<int>{});
        EXPECT_EQ(decodeText(itfRow(digits).toBits(), &hints).has_value(), c.found) << c.length;
        // So does a hint holding something other than a list: it is ignored, the row is not failed.
        THints flagOnly;
        flagOnly.put(TDecodeHintType::ALLOWED_LENGTHS);
        EXPECT_EQ(decodeText(itfRow(digits).toBits(), &flagOnly).has_value(), c.found) << c.length;
    }
}

TEST(ITFReader, AllowedLengthsHint) {
    struct Case {
        std::vector<int> allowed;
        int length;
        bool found;
    };
    for (const Case& c : std::vector<Case>{
             {{4}, 2, false},
             {{4}, 4, true},
             {{4}, 6, true}, // longer than every listed length
             {{4}, 16, true},
             {{8, 12}, 6, false},
             {{8, 12}, 8, true},
             {{8, 12}, 10, false},
             {{8, 12}, 14, true},
             {{20}, 14, false},
             {{20}, 16, true}, // past the longest default length, always read
             {{0}, 0, false},  // guards with nothing between them
             {{-2, 0}, 0, false},
         }) {
        THints hints;
        hints.put(TDecodeHintType::ALLOWED_LENGTHS, c.allowed);
        EXPECT_EQ(decodeText(itfRow(digitsOfLength(c.length)).toBits(), &hints).has_value(), c.found)
            << c.allowed[0] << " " << c.length;
    }
}

TEST(ITFReader, QuietZones) {
    // Narrow elements of 2 pixels, wide of 5: ten narrow widths are 20 pixels. A light zone
    // that reaches the row's edge is enough, however short.
    struct Case {
        int darkBefore, lightBefore, lightAfter, darkAfter;
        bool found;
    };
    for (const Case& c : std::vector<Case>{
             {3, 20, 20, 3, true},
             {3, 19, 20, 3, false},
             {3, 20, 19, 3, false},
             {0, 5, 5, 0, true},
             {0, 0, 0, 0, true}, // guards at both ends of the row
             {0, 0, 19, 2, false},
         }) {
        TModuleRow row;
        row.dark(c.darkBefore);
        const TModuleRow symbol = itfRow("123456", c.lightBefore, c.lightAfter, 2, 5);
        row.modules.insert(row.modules.end(), symbol.modules.begin(), symbol.modules.end());
        row.dark(c.darkAfter);
        EXPECT_EQ(decodeText(row.toBits()).has_value(), c.found)
            << c.darkBefore << " " << c.lightBefore << " " << c.lightAfter << " " << c.darkAfter;
    }
}

TEST(ITFReader, ResultPointsAreInnerGuardEdges) {
    // Start guard at [10, 14); three pairs of 18 modules; end guard from 68.
    std::vector<TResultPoint> reported;
    THints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              TResultPointEventObject([&reported](const TResultPoint& point) { reported.push_back(point); }));
    TITFReader reader;
    const TBitArray row = itfRow("135790").toBits();
    const auto result = reader.decodeRow(2, row, &hints);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), "135790");
    const std::vector<TResultPoint> expected = {{14.0f, 2.0f}, {68.0f, 2.0f}};
    EXPECT_EQ(result->resultPoints(), expected);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(row.toString(), itfRow("135790").toBits().toString()); // the row is left as it was
}

} // namespace
} // namespace barcode
