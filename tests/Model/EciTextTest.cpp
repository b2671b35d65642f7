// The text of byte content under ECI designators: every value that names a character set converts,
// a value that names none keeps its bytes and is told, and bytes without an ECI follow the rule the
// symbology sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "barcode/Common/Unicode.h"
#include "barcode/Model/EciText.h"

using namespace barcode;

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string textOf(int eci, const std::string& bytes) {
    TEciText text;
    text.setEci(eci);
    text.putBytes(bytesOf(bytes));
    EXPECT_TRUE(text.unknownEcis().empty()) << eci;
    return text.finish();
}

} // namespace

TEST(EciText, EveryCharacterSetOfTheRegistryConverts) {
    struct Case {
        int eci;
        std::string bytes, text;
    };
    const std::vector<Case> cases = {
        {0, "\x82", "\xC3\xA9"},                                      // CP437 é
        {1, "\xE9", "\xC3\xA9"},                                      // ISO-8859-1 é
        {2, "\x9C", "\xC2\xA3"},                                      // CP437 £
        {3, "\xE9", "\xC3\xA9"},                                      // ISO-8859-1 é
        {4, "\xB1", "\xC4\x85"},                                      // ISO-8859-2 ą
        {5, "\xA1", "\xC4\xA6"},                                      // ISO-8859-3 Ħ
        {6, "\xA1", "\xC4\x84"},                                      // ISO-8859-4 Ą
        {7, "\xB0", "\xD0\x90"},                                      // ISO-8859-5 А
        {8, "\xC7", "\xD8\xA7"},                                      // ISO-8859-6 ا
        {9, "\xC1", "\xCE\x91"},                                      // ISO-8859-7 Α
        {10, "\xE0", "\xD7\x90"},                                     // ISO-8859-8 א
        {11, "\xD0", "\xC4\x9E"},                                     // ISO-8859-9 Ğ
        {12, "\xA1", "\xC4\x84"},                                     // ISO-8859-10 Ą
        {13, "\xA1", "\xE0\xB8\x81"},                                 // ISO-8859-11 ก
        {15, "\xA1", "\xE2\x80\x9D"},                                 // ISO-8859-13 ”
        {16, "\xA1", "\xE1\xB8\x82"},                                 // ISO-8859-14 Ḃ
        {17, "\xA4", "\xE2\x82\xAC"},                                 // ISO-8859-15 €
        {18, "\xA1", "\xC4\x84"},                                     // ISO-8859-16 Ą
        {20, "\x93\x5F", "\xE7\x82\xB9"},                             // Shift JIS 点
        {21, "\x8A", "\xC5\xA0"},                                     // Windows-1250 Š
        {22, "\xC0", "\xD0\x90"},                                     // Windows-1251 А
        {23, "\x80", "\xE2\x82\xAC"},                                 // Windows-1252 €
        {24, "\xC7", "\xD8\xA7"},                                     // Windows-1256 ا
        {25, std::string("\x00\x41\x00\xE9", 4), "A\xC3\xA9"},        // UTF-16BE
        {26, "\xC3\xA9", "\xC3\xA9"},                                 // UTF-8
        {27, "Az", "Az"},                                             // ASCII
        {28, "\xA4\x40", "\xE4\xB8\x80"},                             // Big5 一
        {29, "\xB0\xA1", "\xE5\x95\x8A"},                             // GB 2312 啊
        {30, "\xB0\xA1", "\xEA\xB0\x80"},                             // EUC-KR 가
        {31, "\x81\x40", "\xE4\xB8\x82"},                             // GBK 丂
        {32, "\x81\x30\x81\x30", "\xC2\x80"},                         // GB 18030, four bytes
        {33, std::string("\x41\x00\xE9\x00", 4), "A\xC3\xA9"},        // UTF-16LE
        {34, std::string("\x00\x01\xF6\x00", 4), "\xF0\x9F\x98\x80"}, // UTF-32BE
        {35, std::string("\x00\xF6\x01\x00", 4), "\xF0\x9F\x98\x80"}, // UTF-32LE
        {170, "Az", "Az"},                                            // ISO 646 invariant
        {899, "\xE9\x80", "\xC3\xA9\xC2\x80"},                        // binary data: a character a byte
    };
    for (const Case& c : cases) EXPECT_EQ(textOf(c.eci, c.bytes), c.text) << "ECI " << c.eci;
}

TEST(EciText, SingleByteSetsDecodeEveryByteTheyHold) {
    // ISO-8859-1 and binary data hold all 256 bytes; no byte becomes U+FFFD.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (int eci : {1, 3, 899}) {
        std::string expected;
        for (int b = 0; b < 256; ++b) appendCodePoint(expected, static_cast<uint32_t>(b));
        EXPECT_EQ(textOf(eci, all), expected) << eci;
    }
    // CP437 too, with its own characters above 0x7F.
    EXPECT_EQ(textOf(0, all).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(EciText, UnknownValuesKeepTheirBytesAndAreTold) {
    // 14 and 19 are unassigned, 36 and 171 past the character sets, 900 on are not character sets.
    for (int eci : {14, 19, 36, 171, 898, 900, 811799}) {
        TEciText text;
        text.putBytes(bytesOf("A"));
        text.setEci(eci);
        text.putBytes(bytesOf("\xE9\xFF"));
        text.setEci(eci); // told once
        text.putBytes(bytesOf("z"));
        EXPECT_EQ(text.unknownEcis(), std::vector<int>{eci});
        EXPECT_EQ(text.finish(), "A\xC3\xA9\xC3\xBFz") << eci;
    }
    // A known value after an unknown one converts again.
    TEciText text;
    text.setEci(1000);
    text.putBytes(bytesOf("\xE9"));
    text.setEci(26);
    text.putBytes(bytesOf("\xC3\xA9"));
    EXPECT_EQ(text.unknownEcis(), std::vector<int>{1000});
    EXPECT_EQ(text.finish(), "\xC3\xA9\xC3\xA9");
}

TEST(EciText, BytesWithoutAnEci) {
    struct Case {
        std::string bytes;
        bool utf8WhenValid, shiftJisWhenUnambiguous;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {"\xB0", false, false, "\xC2\xB0"},                                    // °, not a half-width katakana
             {"\xB0", true, true, "\xC2\xB0"},                                      //
             {"\xE6\x81\xE5", true, true, "\xC3\xA6\xC2\x81\xC3\xA5"},              // no UTF-8, no U+FFFD
             {"\x82\xA0\x82\xA2", true, false, "\xC2\x82\xC2\xA0\xC2\x82\xC2\xA2"}, // Shift JIS bytes stay bytes
             {"Gr\xC3\xBC\xC3\x9F", true, true, "Gr\xC3\xBC\xC3\x9F"},              // well-formed UTF-8
             {"Gr\xC3\xBC\xC3\x9F", false, false, "Gr\xC3\x83\xC2\xBC\xC3\x83\xC2\x9F"},
             {"\xED\xA0\x80", true, true, "\xC3\xAD\xC2\xA0\xC2\x80"}, // an encoded surrogate is no UTF-8
             {"\xC0\xAF", true, true, "\xC3\x80\xC2\xAF"},             // nor is an overlong form
             // Text that can only be Shift JIS: double-byte characters with lead bytes that are C1
             // controls in ISO-8859-1.
             {"\x82\xA0\x82\xA2 A\r\n", true, true, "\xE3\x81\x82\xE3\x81\x84 A\r\n"}, // あい
             {"\x93\x5F\xE9\x40", true, true, "\xE7\x82\xB9\xE9\xA1\xB1"},             // 点顱
             // Otherwise the bytes stay ISO-8859-1: a half-width katakana byte, a control byte, a
             // lead byte without its trail, or only lead bytes of 0xE0-0xEF (Latin-1 letters).
             {"\x82\xA0\xB0", true, true, "\xC2\x82\xC2\xA0\xC2\xB0"},
             {"\x82\xA0\x01", true, true, "\xC2\x82\xC2\xA0\x01"},
             {"A\x82", true, true, "A\xC2\x82"},
             {"\xE9\x40", true, true, "\xC3\xA9@"},
         }) {
        TEciText text({}, c.utf8WhenValid, c.shiftJisWhenUnambiguous);
        text.putBytes(bytesOf(c.bytes));
        EXPECT_EQ(text.finish(), c.text) << c.bytes;
    }
    // A character set given for them.
    TEciText sjis("Shift_JIS");
    sjis.putBytes(bytesOf("\x93\x5F"));
    EXPECT_EQ(sjis.finish(), "\xE7\x82\xB9");
}

TEST(EciText, BytesJoinAcrossPutsAndTextGoesBetween) {
    // A UTF-16 character split over two byte segments, then text that a code set gave directly.
    TEciText text;
    text.setEci(25);
    EXPECT_TRUE(text.empty());
    text.putByte(0x04);
    EXPECT_FALSE(text.empty());
    text.putBytes(bytesOf(std::string("\x10\x00", 2)));
    text.putBytes(bytesOf("A"));
    text.putText("12");
    text.putBytes(bytesOf(std::string("\x00\x42", 2)));
    EXPECT_EQ(text.finish(), "\xD0\x90" // А
                             "A12B");
}
