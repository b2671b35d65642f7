/*
 * Feeds codeword lists to TDecodedBitStreamParser and compares the UTF-8 text. Calls without
 * options check the one-pass reading, encoding by encoding: ASCII, C40, Text, ANSI X12, EDIFACT
 * and Base 256. Calls with a TFullReading check the full one, which also applies ECIs, recognises
 * GS1 and reports the structured append header. Malformed streams are refused with an empty
 * result, except a cut two-codeword Base 256 length, which throws.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "barcode/Datamatrix/Internal/DecodedBitStreamParser.h"
#include "barcode/Common/Exceptions.h"

using namespace barcode;
using namespace barcode::datamatrix;

namespace {

// Without a second argument the parser gives the one-pass reading. A refusal stays apart from an
// empty text, as nullopt.
std::optional<std::string> decodeText(const std::vector<uint8_t>& codewords) {
    const auto result = TDecodedBitStreamParser::decode(codewords);
    if (!result) return std::nullopt;
    return result->Text;
}

// The inverse of the Base 256 derandomisation, for building test streams.
uint8_t randomize255(int value, int position) {
    // The position counts codewords from 1 over the whole stream, latch included, so after a
    // leading 231 the length stands at 2. There 298 % 255 + 1 = 44 is added, and a length of 2
    // becomes 46. The mask wraps sums over 255.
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

// An ASCII codeword is the character plus 1, and a digit pair is its value plus 130, so 142 reads
// as 12. Upper shift adds 128 to the next character only: 235 and 66 give 65 + 128 = 193. The
// macros put a header in front and close the text with \x1E\x04.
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

// ABC traced: 14 * 1600 + 15 * 40 + 16 + 1 = 23017 = 89 * 256 + 233. Values run from 0 to 39, and
// 250, 1 yields 40 as the first one, so it is refused. Values 0 to 2 shift the next value into
// another set, where value 30 of the second acts as upper shift.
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

// EDIFACT packs four 6-bit values into three codewords. A value with bit 5 clear gets 64 added, so
// 1 is A, while 48 stays the digit 0. The value 31 unlatches and the rest of its codeword is
// dropped, so 100 is read as ASCII c. With only two codewords left, both are plain ASCII.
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

    // A first length codeword of 250 or more needs a second one: (250 - 249) * 250 + 50 = 300. The
    // data then starts at position 4, and each byte is randomised for its own place.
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

    // The second run's latch is codeword 5, so its length is randomised for position 6. The ASCII
    // codeword between the runs ends the first segment and goes into the text alone.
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

namespace {

// What the full reading gives: the text (nothing when refused), GS1, and the structured-append
// sequence codeword and file id (-1 without a header).
struct FullCase {
    const char* name;
    std::vector<uint8_t> codewords;
    std::optional<std::string> text;
    bool gs1 = false;
    int sequence = -1;
    int fileId = -1;
};

// The default argument means no character set is asked for. Passing the address of full below is
// what selects the full reading.
void runFullCases(const std::vector<FullCase>& cases, const TFullReading& full = {}) {
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = TDecodedBitStreamParser::decode(c.codewords, &full);
        // Must hold before the optionals are read: after it, a missing result means that the
        // refusal was expected and the row is done.
        ASSERT_EQ(result.has_value(), c.text.has_value());
        if (!result) continue;
        EXPECT_EQ(result->Text, *c.text);
        EXPECT_EQ(result->Gs1, c.gs1);
        EXPECT_EQ(result->StructuredAppendSequenceNumber, c.sequence);
        EXPECT_EQ(result->StructuredAppendParity, c.fileId);
        EXPECT_EQ(result->RawBytes, c.codewords);
    }
}

} // namespace

// The sequence codeword 0x3D holds the place, counted from 0, in its high half and 17 minus the
// count in its low half: 3 is the fourth place, and 17 - 13 = 4 symbols. The file id is 1 * 256 +
// 240 = 496. The three codewords after 233 are plain numbers, so 240, 254 and 231 do not latch
// there.
TEST(DataMatrixDecodedBitStreamParserTest, FullReadingOfFnc1AndStructuredAppend) {
    runFullCases({
        {"FNC1 first is GS1 and no text", {232, 131, 142}, "0112", true},
        {"a later FNC1 separates",
         {232, 131, 142, 232, 132},
         "0112\x1D"
         "02",
         true},
        {"FNC1 after data",
         {66, 232, 67},
         "A\x1D"
         "B"},
        {"C40 FNC1 after data (1, 27, 3)", {66, 230, 10, 124}, "A\x1D "},
        {"header: place 4 of 4, file 1, 240 (a latch as data)",
         {233, 0x3D, 1, 240, 100, 52},
         "c3",
         false,
         0x3D,
         1 * 256 + 240},
        {"file id codewords 254 and 231", {233, 0x0F, 254, 231, 66}, "A", false, 0x0F, 254 * 256 + 231},
        {"FNC1 after the header is first", {233, 0x1E, 1, 1, 232, 131}, "01", true, 0x1E, 257},
        {"reader programming", {234, 66}, "A"},
        {"header cut off", {233, 0x0F, 1}, std::nullopt},
        {"no codewords", {}, std::nullopt},
    });
}

// An ECI below 127 is one codeword, the number plus 1. With two it is (131 - 128) * 254 + 127 + 11
// - 1 = 899, and with three, for 192, 15, 62, 16383 + 14 * 254 + 61 = 20000. The bytes are
// converted as a run, so upper-shifted characters can form one UTF-8 sequence. The last row
// refuses 96 + 39 + 128 = 263, which no byte holds.
TEST(DataMatrixDecodedBitStreamParserTest, FullReadingOfEcis) {
    // Randomised for positions 4 to 6, as the ECI takes two codewords and the latch the third.
    const uint8_t r4 = randomize255(2, 4), r5 = randomize255(0xC3, 5), r6 = randomize255(0xA9, 6);
    runFullCases({
        {"UTF-8 (26) over an upper shift each", {241, 27, 235, 68, 235, 42}, "\xC3\xA9"},
        {"ISO-8859-7 (9)", {241, 10, 235, 90}, "\xCE\xA9"},
        {"a second ECI (3) changes the set", {241, 10, 235, 90, 241, 4, 235, 90}, "\xCE\xA9\xC3\x99"},
        {"UTF-8 over Base 256 bytes", {241, 27, 231, r4, r5, r6}, "\xC3\xA9"},
        {"two codewords: 170 (ASCII) refuses 0xE9", {241, 128, 44, 66, 235, 106}, "A\xEF\xBF\xBD"},
        {"two codewords: 899 names no set, bytes kept", {241, 131, 11, 66, 235, 106}, "A\xC3\xA9"},
        {"three codewords: 20000 names no set", {241, 192, 15, 62, 235, 106}, "\xC3\xA9"},
        {"GBK (31)", {241, 32, 235, 87, 235, 81}, "\xE4\xB8\xAD"},
        {"GB18030 (32)", {241, 33, 235, 87, 235, 81}, "\xE4\xB8\xAD"},
        {"UTF-16LE (33)", {241, 34, 66, 1, 235, 42, 4}, "A\xCE\xA9"},
        {"UTF-32BE (34)", {241, 35, 1, 1, 1, 66}, "A"},
        {"UTF-32LE (35)", {241, 36, 66, 1, 1, 1}, "A"},
        {"FNC1 amid UTF-16 bytes is a GS of its own",
         {241, 34, 66, 1, 232, 67, 1},
         "A\x1D"
         "B"},
        {"ECI cut off", {66, 241}, std::nullopt},
        {"two-codeword ECI cut off", {241, 130}, std::nullopt},
        // C40 shift 3 value 39 after an upper shift: past a byte, (1, 30, 2) (39, 3, 3).
        {"character past a byte", {230, 10, 243, 244, 60}, std::nullopt},
    });

    // Bytes before any ECI: ISO-8859-1, or the character set asked for; one the conversion does
    // not know keeps them as ISO-8859-1.
    runFullCases({{"ISO-8859-1", {235, 90}, "\xC3\x99"}});
    // The byte is 89 + 128 = 0xD9, which is an omega in ISO-8859-7 and a U with grave accent in
    // ISO-8859-1.
    runFullCases({{"asked for", {235, 90}, "\xCE\xA9"}}, TFullReading{"ISO-8859-7"});
    runFullCases({{"unknown name", {235, 90}, "\xC3\x99"}}, TFullReading{"no-such-set"});

    // The one-pass reading keeps what it always gave.
    EXPECT_EQ(decodeText({241, 27, 235, 68, 235, 42}), "\x1A\xC3\x83\xC2\xA9");
    // The one-pass reading skips 241 itself but reads the 27 after it as a character, hence the
    // \x1A, and it keeps a leading FNC1 as GS.
    EXPECT_EQ(decodeText({232, 131, 142}), "\x1D"
                                           "0112");
}
