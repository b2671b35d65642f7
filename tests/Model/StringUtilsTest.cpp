/*
 * Checks the two halves of turning barcode bytes into text: guessEncoding picks a character set
 * name for unlabelled bytes, and convert turns bytes in a named character set into UTF-8. A
 * character set hint overrides the guess, so the bytes are not examined against it. The names that
 * guessEncoding returns are among those convert accepts. The two kinds of bad input part ways in
 * convert: an unknown name throws EEncodingError, while malformed bytes become U+FFFD and the
 * conversion goes on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "barcode/Model/DecodeHintType.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/StringUtils.h"

using namespace barcode;

using Bytes = std::vector<uint8_t>;

TEST(StringUtilsTest, GuessesTheEncodingOfUnlabelledBytes) {
    struct Case {
        Bytes bytes;
        const char* expected;
    };
    // Several sets can fit the same bytes, so the table also fixes the preference. C3 A9 could be
    // two half-width katakana or two Latin-1 characters, yet UTF-8 wins. Between Shift_JIS and
    // Latin-1 the rows fit a test of symbols times ten against the length: 10 >= 10 gives SJIS, 10
    // >= 11 fails and gives ISO-8859-1, and no bytes at all give SJIS through 0 >= 0.
    const std::vector<Case> cases{
        {{0xC3, 0xA9}, "UTF-8"},             // one two-byte UTF-8 character
        {{0xE3, 0x81, 0x82}, "UTF-8"},       // a three-byte one
        {{0xEF, 0xBB, 0xBF, 0x41}, "UTF-8"}, // byte-order mark then ASCII
        {{0xE9}, "ISO-8859-1"},
        {{'H', 'e', 'l', 'l', 'o'}, "ISO-8859-1"},
        {{0x41}, "ISO-8859-1"},
        {{0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4}, "SJIS"}, // three double-byte characters in a row
        {{0xB1, 0xB2, 0xB3}, "SJIS"},                   // three half-width katakana
        {{0x41, 0xB1, 0xB2, 0x41}, "SJIS"},             // exactly two katakana
        {{0x81, 0x40}, "SJIS"},                         // double-byte only, not Latin-1
        // One Latin-1 symbol among ten bytes tips the balance to Shift_JIS, among eleven it does not.
        {{0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0xB0}, "SJIS"},
        {{0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0xB0}, "ISO-8859-1"},
        {{0x41, 0xE9, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0xB0}, "ISO-8859-1"},
        {{0x80}, "ISO-8859-1"},             // nothing fits: the platform default
        {{0xC3}, "ISO-8859-1"},             // truncated UTF-8
        {{0xF8, 0x80}, "ISO-8859-1"},       // not a UTF-8 lead byte, not Shift_JIS
        {{0xE2, 0x82, 0xAC}, "UTF-8"},      // euro sign: 0x82 rules out Latin-1
        {{0x82, 0xA0, 0xC3, 0xA9}, "SJIS"}, // 0x82 cannot start UTF-8
        {{}, "SJIS"},
    };
    for (const Case& c : cases) {
        std::string hex;
        // Lists the bytes in decimal for the failure message.
        for (uint8_t b : c.bytes) hex += std::to_string(b) + " ";
        EXPECT_EQ(TStringUtils::guessEncoding(c.bytes, nullptr), c.expected) << hex;
    }
}

TEST(StringUtilsTest, CharacterSetHintWins) {
    THints hints;
    // 0xFF can never occur in UTF-8, so these bytes alone would not be guessed as UTF-8; the
    // answer can come from the hint alone.
    const Bytes invalidUtf8{0xFF, 0xFE, 0x41};
    hints.put(TDecodeHintType::CHARACTER_SET, std::string("UTF-8"));
    EXPECT_EQ(TStringUtils::guessEncoding(invalidUtf8, &hints), "UTF-8");
    THints empty;
    // A hint that holds a default-constructed string does not count, and the bytes are guessed as
    // usual.
    empty.put(TDecodeHintType::CHARACTER_SET, std::string());
    EXPECT_EQ(TStringUtils::guessEncoding(Bytes{0xE9}, &empty), "ISO-8859-1");
    // Hints without a CHARACTER_SET entry must act like the null pointer passed in the table test
    // above.
    const THints none;
    EXPECT_EQ(TStringUtils::guessEncoding(Bytes{0xC3, 0xA9}, &none), "UTF-8");
}

TEST(StringUtilsTest, ConvertsEveryRegisteredName) {
    struct Case {
        std::vector<const char*> names;
        Bytes bytes;
        std::string text;
    };
    // Names in one row are aliases and must give the same text: case does not matter, many sets
    // take a hyphen or an underscore, and code page numbers work after "cp". The cp1253 row shows
    // that convert also takes code pages for which the ECI tests list no entry. The UTF-8 row
    // includes a four-byte character, F0 9F 98 80 = U+1F600, which lies beyond 16 bits.
    const std::vector<Case> cases{
        {{"CP437", "cp437"}, {0x82, 0xB0}, "\u00E9\u2591"},
        {{"ISO-8859-1", "ISO8859_1", "iso-8859-1", "cp28591"}, {0x41, 0xE9}, "A\u00E9"},
        {{"ISO-8859-2", "ISO8859_2"}, {0xA3}, "\u0141"},
        {{"ISO-8859-3", "ISO8859_3"}, {0xA1}, "\u0126"},
        {{"ISO-8859-4", "ISO8859_4"}, {0xA2}, "\u0138"},
        {{"ISO-8859-5", "ISO8859_5"}, {0xB0}, "\u0410"},
        {{"ISO-8859-6", "ISO8859_6"}, {0xC7}, "\u0627"},
        {{"ISO-8859-7", "ISO8859_7"}, {0xC1}, "\u0391"},
        {{"ISO-8859-8", "ISO8859_8"}, {0xE0}, "\u05D0"},
        {{"ISO-8859-9", "ISO8859_9"}, {0xF0}, "\u011F"},
        {{"ISO-8859-10", "ISO8859_10"}, {0xA2}, "\u0112"},
        {{"ISO-8859-11", "ISO8859_11"}, {0xA1}, "\u0E01"},
        {{"ISO-8859-13", "ISO8859_13"}, {0xA1}, "\u201D"},
        {{"ISO-8859-14", "ISO8859_14"}, {0xA1}, "\u1E02"},
        {{"ISO-8859-15", "ISO8859_15"}, {0xA4}, "\u20AC"},
        {{"ISO-8859-16", "ISO8859_16"}, {0xA1}, "\u0104"},
        // ASCII stays ASCII in Shift_JIS: 0x5C is the backslash.
        {{"SJIS", "Shift_JIS", "sjis", "cp932"}, {0x82, 0xA0, 0x5C, 0x41}, "\u3042\\A"},
        {{"WINDOWS-1250", "CP1250"}, {0x8A}, "\u0160"},
        {{"WINDOWS-1251", "CP1251"}, {0xC0}, "\u0410"},
        {{"WINDOWS-1252", "CP1252", "windows-1252"}, {0x80}, "\u20AC"},
        {{"WINDOWS-1256", "CP1256"}, {0xC7}, "\u0627"},
        {{"cp1253"}, {0xC1}, "\u0391"},
        {{"UTF-16BE", "UNICODEBIG", "UnicodeBig", "cp1201"}, {0x00, 0x41, 0x30, 0x42}, "A\u3042"},
        {{"UTF-8", "UTF8", "utf-8", "cp65001"}, {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}, "\u00E9\U0001F600"},
        {{"US-ASCII", "us-ascii"}, {0x41, 0x7E}, "A~"},
        {{"BIG5", "big5"}, {0xA4, 0xA4, 0xA4, 0xE5}, "\u4E2D\u6587"},
        {{"GB18030", "GB2312", "EUC_CN", "GBK", "gb2312"}, {0xC4, 0xE3, 0xBA, 0xC3}, "\u4F60\u597D"},
        {{"EUC-KR", "EUC_KR"}, {0xC7, 0xD1, 0xB1, 0xDB}, "\uD55C\uAE00"},
    };
    for (const Case& c : cases)
        for (const char* name : c.names) EXPECT_EQ(TStringUtils::convert(c.bytes, name), c.text) << name;
    EXPECT_EQ(TStringUtils::convert(Bytes{}, "SJIS"), "");
}

TEST(StringUtilsTest, UnknownNamesFail) {
    // A known prefix is not enough: "cp", "ISO8859_" and "WINDOWS-" lack their number, and CP99999
    // has one that names no code page. The "//TRANSLIT" suffix, an option that iconv understands,
    // must not pass as part of a name.
    for (const char* name : {"", "NOPE", "cp", "CP99999", "UTF-8//TRANSLIT", "ISO8859_", "WINDOWS-"}) {
        try {
            TStringUtils::convert(Bytes{0x41}, name);
            ADD_FAILURE() << "\"" << name << "\" accepted";
        } catch (const EEncodingError& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid encoding name");
        }
    }
}

TEST(StringUtilsTest, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    // A bad sequence costs one U+FFFD and must not swallow the valid bytes after it. In the EUC-KR
    // row 0x41 cannot follow the lead byte 0xC7, so 0xC7 alone is replaced and 0x41 is read again
    // as A. In the odd-length UTF-16BE row 00 41 gives A, and the single 00 left over becomes the
    // replacement.
    const std::vector<Case> cases{
        {"UTF-8", {0x41, 0xFF, 0x42}, "A\uFFFDB"},
        {"UTF-8", {0x41, 0xC3}, "A\uFFFD"}, // truncated at the end
        {"SJIS", {0x41, 0x82}, "A\uFFFD"},
        {"US-ASCII", {0x41, 0xC1, 0x42}, "A\uFFFDB"},
        {"UTF-16BE", {0x00, 0x41, 0x00}, "A\uFFFD"},       // odd length
        {"UTF-16BE", {0xDC, 0x00, 0x00, 0x41}, "\uFFFDA"}, // lone low surrogate
        {"EUC-KR", {0xC7, 0x41, 0x42}, "\uFFFDAB"},
    };
    for (const Case& c : cases) EXPECT_EQ(TStringUtils::convert(c.bytes, c.name), c.text) << c.name;
}

TEST(StringUtilsTest, LongInputsConvertCompletely) {
    // More output than one conversion buffer holds.
    Bytes bytes;
    std::string expected;
    // Each round adds two input bytes and three bytes of UTF-8, so 6000 bytes must grow to 9000
    // with no character lost or split where one output buffer ends and the next begins.
    for (int i = 0; i < 3000; ++i) {
        bytes.insert(bytes.end(), {0x82, 0xA0});
        expected += "\u3042";
    }
    EXPECT_EQ(TStringUtils::convert(bytes, "SJIS"), expected);
}
