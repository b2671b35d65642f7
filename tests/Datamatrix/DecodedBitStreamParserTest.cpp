#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "barcode/Datamatrix/Internal/DecodedBitStreamParser.h"
#include "barcode/Common/Exceptions.h"

using namespace barcode;
using namespace barcode::datamatrix;

namespace {

std::optional<std::string> decodeText(const std::vector<uint8_t>& codewords) {
    const auto result = TDecodedBitStreamParser::decode(codewords);
    if (!result) return std::nullopt;
    return result->Text;
}

// The inverse of the Base 256 derandomisation, for building test streams.
uint8_t randomize255(int value, int position) {
    return static_cast<uint8_t>((value + (149 * position) % 255 + 1) & 0xFF);
}

struct Case {
    const char* name;
    std::vector<uint8_t> codewords;
    std::optional<std::string> text;
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(decodeText(c.codewords), c.text) << c.name;
}

} // namespace

TEST(DataMatrixDecodedBitStreamParserTest, Ascii) {
    runCases({
        {"characters and pad", {66, 67, 129}, "AB"},
        {"digit pairs", {142, 130, 139}, "120009"},
        {"upper shift", {235, 66}, "\xC3\x81"},
        {"upper shift applies once",
         {235, 66, 66},
         "\xC3\x81"
         "A"},
        {"FNC1",
         {232, 66},
         "\x1D"
         "A"},
        {"ignored codewords", {233, 234, 241, 66}, "A"},
        {"macro 05",
         {236, 49, 50, 129},
         "[)>\x1E"
         "05\x1D"
         "01\x1E\x04"},
        {"macro 06",
         {237, 66},
         "[)>\x1E"
         "06\x1D"
         "A\x1E\x04"},
        {"unlatch as last codeword", {66, 254}, "A"},
        {"nothing after pad is read", {66, 67, 129, 0, 255}, "AB"},
        {"zero codeword", {66, 0}, std::nullopt},
        {"unused codeword", {66, 242}, std::nullopt},
        {"unlatch inside ASCII", {66, 254, 66}, std::nullopt},
    });
}

TEST(DataMatrixDecodedBitStreamParserTest, C40AndText) {
    // Pair values are 1600 c1 + 40 c2 + c3 + 1, high byte first.
    runCases({
        {"C40 basic set (14, 15, 16)", {230, 89, 233}, "ABC"},
        {"C40 unlatch", {230, 89, 233, 254, 66}, "ABCA"},
        {"C40 last single codeword is ASCII", {230, 89, 233, 66}, "ABCA"},
        {"C40 shift 2 upper shift (1, 30, 14)", {230, 10, 255}, "\xC3\x81"},
        {"C40 shift 1 (0, 9, 3)", {230, 1, 108}, "\t "},
        {"C40 shift 3 (2, 1, 3)", {230, 12, 172}, "a "},
        {"C40 shift 2 FNC1 (1, 27, 3)", {230, 10, 124}, "\x1D "},
        {"C40 shift 2 punctuation (1, 0, 1) (22, 3, 3)", {230, 6, 66, 137, 252}, "![  "},
        {"C40 shift 2 unused value (1, 28, 3)", {230, 10, 164}, std::nullopt},
        {"C40 basic value 40", {230, 250, 1}, std::nullopt},
        {"Text basic set", {239, 89, 233}, "abc"},
        {"Text shift 3 (2, 1, 3)", {239, 12, 172}, "A "},
        {"Text shift 3 value 32 (2, 32, 3)", {239, 17, 132}, std::nullopt},
    });
}

TEST(DataMatrixDecodedBitStreamParserTest, AnsiX12AndEdifact) {
    runCases({
        {"X12 letters and digit (14, 15, 4)", {238, 89, 221}, "AB0"},
        {"X12 terminators (0, 1, 2)", {238, 0, 43}, "\r*>"},
        {"X12 unlatch", {238, 89, 221, 254, 66}, "AB0A"},
        {"X12 value 40", {238, 250, 1}, std::nullopt},
        {"EDIFACT four letters", {240, 0x04, 0x20, 0xC4}, "ABCD"},
        {"EDIFACT values with bit 5 set", {240, 0x83, 0x00, 0x42}, " 0AB"},
        {"EDIFACT unlatch mid-byte", {240, 0x04, 0x27, 0xC0, 100}, "ABc"},
        {"EDIFACT with two codewords left", {240, 66, 67}, "AB"},
    });
}

TEST(DataMatrixDecodedBitStreamParserTest, Base256) {
    EXPECT_EQ(TDecodedBitStreamParser::derandomize255(151, 1), 1);
    EXPECT_EQ(TDecodedBitStreamParser::derandomize255(100, 1), 206);
    EXPECT_EQ(TDecodedBitStreamParser::derandomize255(0, 2), 212);

    std::vector<uint8_t> longRun = {231, randomize255(250, 2), randomize255(50, 3)};
    for (int i = 0; i < 300; ++i) longRun.push_back(randomize255('x', 4 + i));

    runCases({
        {"one-codeword length, read as ISO-8859-1",
         {231, randomize255(2, 2), randomize255(0xE9, 3), randomize255(0x41, 4)},
         "\xC3\xA9"
         "A"},
        {"length 0 takes the rest", {231, randomize255(0, 2), randomize255('a', 3), randomize255('b', 4)}, "ab"},
        {"back to ASCII afterwards", {231, randomize255(1, 2), randomize255('a', 3), 67}, "aB"},
        {"two-codeword length", longRun, std::string(300, 'x')},
        {"count beyond the data", {231, randomize255(5, 2), randomize255(1, 3)}, std::nullopt},
    });

    // The second codeword of a two-codeword length is missing.
    EXPECT_THROW(TDecodedBitStreamParser::decode(std::vector<uint8_t>{66, 231, randomize255(250, 3)}), EArgumentError);
}

TEST(DataMatrixDecodedBitStreamParserTest, ByteSegmentsOnePerBase256Run) {
    const auto ascii = TDecodedBitStreamParser::decode(std::vector<uint8_t>{66, 67, 129});
    ASSERT_TRUE(ascii);
    EXPECT_FALSE(ascii->ByteSegments);
    EXPECT_EQ(ascii->RawBytes, (std::vector<uint8_t>{66, 67, 129}));
    EXPECT_TRUE(ascii->ECLevel.empty());

    const std::vector<uint8_t> twoRuns = {231, randomize255(1, 2), randomize255(0xFF, 3), 66,
                                          231, randomize255(2, 6), randomize255(1, 7),    randomize255(2, 8)};
    const auto result = TDecodedBitStreamParser::decode(twoRuns);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text, "\xC3\xBF"
                            "A\x01\x02");
    ASSERT_TRUE(result->ByteSegments);
    ASSERT_EQ(result->ByteSegments->count(), 2);
    EXPECT_EQ((*result->ByteSegments)[0], (std::vector<uint8_t>{0xFF}));
    EXPECT_EQ((*result->ByteSegments)[1], (std::vector<uint8_t>{1, 2}));
}
