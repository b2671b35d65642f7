#include <gtest/gtest.h>

#include <vector>

#include "OneDRowBuilder.h"
#include "barcode/OneD/Code128Reader.h"

namespace barcode {
namespace {

using test::code128Row;

constexpr int START_A = 103, START_B = 104, START_C = 105;
constexpr int SHIFT = 98, CODE_C = 99, CODE_B = 100, CODE_A = 101, FNC1 = 102, FNC2 = 97, FNC3 = 96;

std::unique_ptr<TReadResult> decodeValues(const std::vector<int>& values, bool gs1 = false, int check = -1) {
    THints hints;
    if (gs1) hints.put(TDecodeHintType::ASSUME_GS1);
    const TBitArray row = code128Row(values, check).toBits(2);
    TCode128Reader reader;
    return reader.decodeRow(7, row, &hints);
}

TEST(Code128Reader, InterpretsCodeSetsShiftsAndFunctions) {
    struct Case {
        const char* name;
        std::vector<int> values;
        bool gs1;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {"set C pairs keep leading zeros", {START_C, 12, 7, 0}, false, "120700"},
             {"set B text", {START_B, 40, 73}, false, "Hi"},
             {"set A controls", {START_A, 33, 73, 77}, false, "A\t\r"},
             {"C then B", {START_C, 12, CODE_B, 33}, false, "12A"},
             {"B then C then A", {START_B, 33, CODE_C, 99, CODE_A, 64}, false, std::string("A99") + '\0'},
             {"shift in B reads one symbol in A",
              {START_B, 65, SHIFT, 65, 66},
              false,
              "a\x01"
              "b"},
             {"shift in A reads one symbol in B",
              {START_A, 65, SHIFT, 65, 65},
              false,
              "\x01"
              "a\x01"},
             {"FNC4 shifts one character up", {START_A, CODE_A, 33, 33}, false, "\u00C1A"},
             {"FNC4 in B", {START_B, CODE_B, 67, 67}, false, "\u00E3c"},
             {"FNC4 on a set A control", {START_A, CODE_A, 65}, false, "\u0081"},
             // Latched: one FNC4 takes a single character down, two unlatch.
             {"FNC4 twice latches until twice again",
              {START_B, CODE_B, CODE_B, 33, 34, CODE_B, 33, 34, CODE_B, CODE_B, 33},
              false,
              "\u00C1\u00C2A\u00C2A"},
             {"FNC2 and FNC3 print nothing", {START_B, FNC2, 33, FNC3, 34}, false, "AB"},
             {"FNC1 ignored without GS1", {START_C, FNC1, 1, 23, FNC1, 10}, false, "012310"},
             {"FNC1 with GS1",
              {START_C, FNC1, 1, 23, FNC1, 10},
              true,
              "]C10123\x1d"
              "10"},
         }) {
        const auto result = decodeValues(c.values, c.gs1);
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->text(), c.text) << c.name;
        EXPECT_EQ(result->format(), TBarcodeFormat::CODE_128) << c.name;
    }
}

// FNC1 right after the start marks GS1 content: its element string, with a GS wherever a later
// FNC1 stood, is kept whether or not the text shows the separators.
TEST(Code128Reader, Fnc1FirstGivesTheGs1ElementString) {
    struct Case {
        const char* name;
        std::vector<int> values;
        bool gs1;
        const char* elementString; // nullptr: not GS1 content
    };
    for (const Case& c : std::vector<Case>{
             {"separator kept without the hint",
              {START_C, FNC1, 1, 23, FNC1, 10},
              false,
              "0123\x1d"
              "10"},
             {"separator kept with the hint",
              {START_C, FNC1, 1, 23, FNC1, 10},
              true,
              "0123\x1d"
              "10"},
             {"FNC1 after data is no GS1 mark", {START_C, 1, 23, FNC1, 10}, false, nullptr},
             {"plain", {START_B, 33, 34}, false, nullptr},
             // The check character (value 102 here) reads as FNC1 but separates nothing.
             {"check character FNC1", {START_B, FNC1, 17, 16, 33, 60}, true, "10A\\"},
             {"check character FNC1 without the hint", {START_B, FNC1, 17, 16, 33, 60}, false, "10A\\"},
         }) {
        const auto result = decodeValues(c.values, c.gs1);
        ASSERT_NE(result, nullptr) << c.name;
        const TResultMetaData* metadata = result->resultMetaData();
        const std::string* elementString =
            metadata ? metadata->getString(TResultMetadataType::GS1_ELEMENT_STRING) : nullptr;
        if (c.elementString == nullptr) {
            EXPECT_EQ(elementString, nullptr) << c.name;
        } else {
            ASSERT_NE(elementString, nullptr) << c.name;
            EXPECT_EQ(*elementString, c.elementString) << c.name;
        }
    }
    // The check character of the last two cases is indeed 102.
    EXPECT_EQ(decodeValues({START_B, FNC1, 17, 16, 33, 60})->rawBytes().at(6), FNC1);
}

TEST(Code128Reader, RawBytesHoldEveryValueWithCheckAndStop) {
    const auto result = decodeValues({START_C, 12, 34});
    ASSERT_NE(result, nullptr);
    const int check = (START_C + 12 + 2 * 34) % 103;
    EXPECT_EQ(result->rawBytes(), (std::vector<uint8_t>{START_C, 12, 34, static_cast<uint8_t>(check), 106}));
}

TEST(Code128Reader, RejectsBadCheckStartInsideDataAndEmptyText) {
    const int good = (START_B + 33 + 2 * 34) % 103;
    EXPECT_NE(decodeValues({START_B, 33, 34}, false, good), nullptr);
    EXPECT_EQ(decodeValues({START_B, 33, 34}, false, (good + 1) % 103), nullptr);
    EXPECT_EQ(decodeValues({START_B, 33, START_A, 34}), nullptr);
    // Only control symbols and a control check value: nothing to show.
    EXPECT_EQ(decodeValues({START_B, FNC2}, false, (START_B + FNC2) % 103), nullptr);
}

TEST(Code128Reader, CheckValueThatIsAControlKeepsItsEffect) {
    // START_B, 'A' (33), then the check value 100 is FNC4 in set B: nothing is removed.
    // 104 + 33 = 137 = 34 mod 103; choose a second value v with 34 + 2v = 100 mod 103: v = 33.
    const auto result = decodeValues({START_B, 33, 33});
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "AA");
    EXPECT_EQ(result->rawBytes()[3], CODE_B);
}

TEST(Code128Reader, QuietZones) {
    TCode128Reader reader;
    const test::TModuleRow symbol = code128Row({START_B, 33, 34});
    const int modules = symbol.size();

    // A dark module 3 modules before the start symbol (half its width is 5.5): no start there.
    test::TModuleRow leading = symbol;
    leading.modules[10 - 3] = true;
    EXPECT_EQ(reader.decodeRow(0, leading.toBits(), nullptr), nullptr);
    test::TModuleRow farLeading = symbol;
    farLeading.modules[10 - 6] = true;
    EXPECT_NE(reader.decodeRow(0, farLeading.toBits(), nullptr), nullptr);

    // A dark module within half the Stop symbol's width after its final bar.
    test::TModuleRow trailing = symbol;
    trailing.modules[static_cast<size_t>(modules) - 10 + 5] = true;
    EXPECT_EQ(reader.decodeRow(0, trailing.toBits(), nullptr), nullptr);
    test::TModuleRow farTrailing = symbol;
    farTrailing.modules[static_cast<size_t>(modules) - 10 + 8] = true;
    EXPECT_NE(reader.decodeRow(0, farTrailing.toBits(), nullptr), nullptr);

    // Final bar ending at the row's right edge, start at the left edge: both zones clip.
    test::TModuleRow edges;
    edges.modules.assign(symbol.modules.begin() + 10, symbol.modules.end() - 10);
    const auto clipped = reader.decodeRow(0, edges.toBits(), nullptr);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->text(), "AB");
}

TEST(Code128Reader, ResultPointsAtSymbolCentres) {
    // Scale 2: the start symbol spans x = 20..42, the Stop symbol's first six elements 22 pixels.
    const auto result = decodeValues({START_B, 33, 34});
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->resultPoints().size(), 2u);
    const float stopStart = 2.0f * (10 + 11 * 4);
    EXPECT_FLOAT_EQ(result->resultPoints()[0].x(), 31.0f);
    EXPECT_FLOAT_EQ(result->resultPoints()[1].x(), stopStart + 11.0f);
    EXPECT_FLOAT_EQ(result->resultPoints()[1].y(), 7.0f);
}

TEST(Code128Reader, SymbolTableMatchesStartAndStopWidths) {
    const auto& table = TCode128Reader::symbolPatterns();
    EXPECT_EQ(table[0], (std::array<int, 7>{2, 1, 2, 2, 2, 2, 0}));
    EXPECT_EQ(table[103], (std::array<int, 7>{2, 1, 1, 4, 1, 2, 0}));
    EXPECT_EQ(table[104], (std::array<int, 7>{2, 1, 1, 2, 1, 4, 0}));
    EXPECT_EQ(table[105], (std::array<int, 7>{2, 1, 1, 2, 3, 2, 0}));
    EXPECT_EQ(table[106], (std::array<int, 7>{2, 3, 3, 1, 1, 1, 2}));
}

} // namespace
} // namespace barcode
