#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"
#include "barcode/QrCode/Internal/Mode.h"

using namespace barcode;
using namespace barcode::qrcode;

namespace {

// Builds a bit stream most significant bit first, as a symbol carries it.
class TBitWriter {
public:
    TBitWriter& put(uint32_t value, int numBits) {
        for (int i = numBits - 1; i >= 0; --i) {
            if (FBitCount % 8 == 0) FBytes.push_back(0);
            if ((value >> i) & 1u) FBytes.back() |= static_cast<uint8_t>(0x80u >> (FBitCount % 8));
            ++FBitCount;
        }
        return *this;
    }
    TBitWriter& bytes(const std::string& text) {
        for (unsigned char c : text) put(c, 8);
        return *this;
    }
    const std::vector<uint8_t>& data() const { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
    int FBitCount = 0;
};

std::optional<TDecoderResult> decode(const TBitWriter& w, int version = 1, const THints* hints = nullptr) {
    return TDecodedBitStreamParser::decode(w.data(), version, "M", hints);
}

std::string text(const TBitWriter& w, int version = 1) {
    auto result = decode(w, version);
    return result ? result->Text : std::string("<nothing>");
}

// Alphanumeric segment of pairs (11 bits) and a trailing single (6 bits).
TBitWriter alphanumeric(const std::vector<int>& values, int count, bool fnc1First) {
    TBitWriter w;
    if (fnc1First) w.put(5, 4);
    w.put(2, 4).put(static_cast<uint32_t>(count), 9);
    for (size_t i = 0; i + 1 < values.size(); i += 2) w.put(static_cast<uint32_t>(values[i] * 45 + values[i + 1]), 11);
    if (values.size() % 2 == 1) w.put(static_cast<uint32_t>(values.back()), 6);
    return w.put(0, 4);
}

} // namespace

TEST(QrModeTest, IndicatorsAndCountWidths) {
    EXPECT_EQ(TMode::forBits(1).name(), "NUMERIC");
    EXPECT_EQ(TMode::forBits(13).name(), "HANZI");
    EXPECT_THROW(TMode::forBits(6), EArgumentError);
    EXPECT_THROW(TMode::forBits(16), EArgumentError);
    struct Case {
        const TMode* mode;
        int version, bits;
    };
    for (const Case& c : std::vector<Case>{{&TMode::NUMERIC, 9, 10},
                                           {&TMode::NUMERIC, 10, 12},
                                           {&TMode::NUMERIC, 26, 12},
                                           {&TMode::NUMERIC, 27, 14},
                                           {&TMode::ALPHANUMERIC, 40, 13},
                                           {&TMode::BYTE, 1, 8},
                                           {&TMode::BYTE, 10, 16},
                                           {&TMode::KANJI, 27, 12}})
        EXPECT_EQ(c.mode->getCharacterCountBits(c.version), c.bits) << c.mode->name() << " v" << c.version;
    try {
        TMode::ECI.getCharacterCountBits(1);
        FAIL();
    } catch (const EArgumentError& e) {
        EXPECT_STREQ(e.what(), "Character count doesn't apply to this mode");
    }
}

TEST(QrDecodedBitStreamParserTest, NumericGroupsAndCountWidth) {
    TBitWriter v1;
    v1.put(1, 4).put(8, 10).put(12, 10).put(345, 10).put(67, 7).put(0, 4);
    auto result = decode(v1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text, "01234567");
    EXPECT_EQ(result->ByteSegments, nullptr);
    EXPECT_EQ(result->ECLevel, "M");
    EXPECT_EQ(result->RawBytes, v1.data());
    EXPECT_FALSE(result->structuredAppend());

    TBitWriter v10;
    v10.put(1, 4).put(4, 12).put(123, 10).put(4, 4).put(0, 4);
    EXPECT_EQ(text(v10, 10), "1234");
    EXPECT_EQ(text(v10, 9), "<nothing>"); // a 10-bit count reads 16: too few bits left

    // Out-of-range groups make the stream malformed.
    EXPECT_EQ(text(TBitWriter().put(1, 4).put(3, 10).put(1000, 10)), "<nothing>");
    EXPECT_EQ(text(TBitWriter().put(1, 4).put(2, 10).put(100, 7)), "<nothing>");
    EXPECT_EQ(text(TBitWriter().put(1, 4).put(1, 10).put(10, 4)), "<nothing>");
}

TEST(QrDecodedBitStreamParserTest, AlphanumericTableAndItsEnd) {
    EXPECT_EQ(text(alphanumeric({10, 11, 44}, 3, false)), "AB:");
    EXPECT_EQ(text(alphanumeric({44, 0}, 2, false)), ":0");              // pair value 1980
    EXPECT_THROW(decode(alphanumeric({45, 0}, 2, false)), EFormatError); // pair value 2025
    EXPECT_THROW(decode(alphanumeric({50}, 1, false)), EFormatError);
    try {
        decode(alphanumeric({45, 0}, 2, false));
    } catch (const EFormatError& e) {
        EXPECT_STREQ(e.what(), "Format exception");
    }
}

TEST(QrDecodedBitStreamParserTest, Fnc1PercentHandling) {
    // A % % B % C
    const std::vector<int> values{10, 38, 38, 11, 38, 12};
    EXPECT_EQ(text(alphanumeric(values, 6, true)), "A%B\x1D"
                                                   "C");
    EXPECT_EQ(text(alphanumeric(values, 6, false)), "A%%B%C");
    EXPECT_EQ(text(alphanumeric({10, 38}, 2, true)), "A\x1D"); // a trailing lone %
}

TEST(QrDecodedBitStreamParserTest, StreamEnds) {
    // Fewer than four bits after a segment count as a terminator.
    TBitWriter shortTail;
    shortTail.put(1, 4).put(3, 10).put(999, 10).put(0, 2);
    EXPECT_EQ(text(shortTail), "999");
    // Data after the terminator is ignored.
    EXPECT_EQ(text(TBitWriter().put(1, 4).put(1, 10).put(7, 4).put(0, 4).put(4, 4).put(1, 8).bytes("X")), "7");
    // An indicator that names no mode, a cut count and a cut byte segment are malformed.
    EXPECT_EQ(text(TBitWriter().put(6, 4).put(0, 12)), "<nothing>");
    EXPECT_EQ(text(TBitWriter().put(4, 4).put(1, 4)), "<nothing>");
    EXPECT_EQ(text(TBitWriter().put(4, 4).put(255, 8).bytes("only a few")), "<nothing>");
}

TEST(QrDecodedBitStreamParserTest, ByteSegmentsGuessTheirEncoding) {
    struct Case {
        std::string bytes, text;
    };
    for (const Case& c :
         std::vector<Case>{{"Gr\xC3\xBC\xC3\x9F"
                            "e",
                            "Gr\xC3\xBC\xC3\x9F"
                            "e"},                        // valid multi-byte UTF-8
                           {"Cr\xE8me", "Cr\xC3\xA8me"}, // ISO-8859-1
                           {"\x82\xA0\x82\xA2\x82\xA4", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86"}, // Shift_JIS
                           {"plain", "plain"}}) {
        TBitWriter w;
        w.put(4, 4).put(static_cast<uint32_t>(c.bytes.size()), 8).bytes(c.bytes).put(0, 4);
        auto result = decode(w);
        ASSERT_TRUE(result) << c.text;
        EXPECT_EQ(result->Text, c.text);
        ASSERT_NE(result->ByteSegments, nullptr);
        ASSERT_EQ(result->ByteSegments->count(), 1);
        EXPECT_EQ((*result->ByteSegments)[0], std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    }
}

TEST(QrDecodedBitStreamParserTest, CharacterSetHintOverridesTheGuess) {
    THints hints;
    hints.put(TDecodeHintType::CHARACTER_SET, std::string("ISO-8859-1"));
    TBitWriter w;
    w.put(4, 4).put(2, 8).bytes("\xC3\xA9").put(0, 4);
    auto result = decode(w, 1, &hints);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text, "\xC3\x83\xC2\xA9");
}

TEST(QrDecodedBitStreamParserTest, EciSelectsTheCharacterSetOfFollowingByteSegments) {
    // ECI 20 (Shift_JIS), then ECI 17 (ISO-8859-15) for two segments, then ECI 26 (UTF-8).
    TBitWriter w;
    w.put(7, 4).put(20, 8).put(4, 4).put(2, 8).bytes("\x82\xA0");
    w.put(7, 4).put(17, 8).put(4, 4).put(1, 8).bytes("\xA4").put(4, 4).put(1, 8).bytes("\xBC");
    w.put(7, 4).put(26, 8).put(4, 4).put(3, 8).bytes("\xE2\x82\xAC").put(0, 4);
    auto result = decode(w);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text, "\xE3\x81\x82\xE2\x82\xAC\xC5\x92\xE2\x82\xAC");
    ASSERT_NE(result->ByteSegments, nullptr);
    EXPECT_EQ(result->ByteSegments->count(), 4);
}

TEST(QrDecodedBitStreamParserTest, EciDesignatorForms) {
    // Two-byte designator 10xxxxxx: value 26 written long-hand.
    TBitWriter twoBytes;
    twoBytes.put(7, 4).put(0x80, 8).put(26, 8).put(4, 4).put(2, 8).bytes("\xC3\xA9").put(0, 4);
    EXPECT_EQ(text(twoBytes), "\xC3\xA9");
    // Three-byte designator 110xxxxx with a value of 900 or more: nothing.
    EXPECT_EQ(text(TBitWriter().put(7, 4).put(0xC0, 8).put(1000, 16).put(0, 4)), "<nothing>");
    EXPECT_EQ(text(TBitWriter().put(7, 4).put(0x83, 8).put(0x84, 8).put(0, 4)), "<nothing>"); // 900
    // A first byte 111xxxxx is no designator.
    EXPECT_EQ(text(TBitWriter().put(7, 4).put(0xE0, 8).put(0, 8)), "<nothing>");
    // An unregistered value below 900 escapes as "Item not found".
    try {
        decode(TBitWriter().put(7, 4).put(19, 8).put(0, 4));
        FAIL() << "expected an escaping list error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Item not found");
    }
    EXPECT_THROW(decode(TBitWriter().put(7, 4).put(0x83, 8).put(0x83, 8).put(0, 4)), EListError); // 899
}

// With DEFINED_CHARACTER_SETS (the thorough scan): bytes without an ECI are ISO-8859-1 or
// well-formed UTF-8, never a guess; every ECI that names a character set converts, and one that
// names none keeps the bytes and is told.
TEST(QrDecodedBitStreamParserTest, DefinedCharacterSets) {
    THints defined;
    defined.put(TDecodeHintType::DEFINED_CHARACTER_SETS);
    const auto read = [&defined](const TBitWriter& w) { return decode(w, 1, &defined); };
    const auto byteSegment = [](TBitWriter& w, const std::string& bytes) -> TBitWriter& {
        return w.put(4, 4).put(static_cast<uint32_t>(bytes.size()), 8).bytes(bytes);
    };
    struct Case {
        int eci; // -1: none
        std::string bytes, text;
    };
    for (const Case& c : std::vector<Case>{
             {-1, "\xB0", "\xC2\xB0"},                                     // °, not a half-width katakana
             {-1, "\xE6\x81\xE5", "\xC3\xA6\xC2\x81\xC3\xA5"},             // no U+FFFD
             {-1, "\xE5\xEB\x89O", "\xE8\xA4\x84\xE7\xA2\x93"},            // Shift JIS that can be nothing else: 褄碓
             {-1, "\xE5\xEB", "\xC3\xA5\xC3\xAB"},                         // Latin-1 letters, not a Shift JIS character
             {-1, "Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F"},             // well-formed UTF-8
             {31, "\x81\x40", "\xE4\xB8\x82"},                             // GBK
             {32, "\x81\x30\x81\x30", "\xC2\x80"},                         // GB 18030
             {33, std::string("A\0001\000", 4), "A1"},                     // UTF-16LE
             {34, std::string("\0\0\0A", 4), "A"},                         // UTF-32BE
             {35, std::string("\x00\xF6\x01\x00", 4), "\xF0\x9F\x98\x80"}, // UTF-32LE
             {899, "\xE9", "\xC3\xA9"},                                    // binary data
         }) {
        TBitWriter w;
        if (c.eci >= 128)
            w.put(7, 4).put(static_cast<uint32_t>(0x8000 | c.eci), 16);
        else if (c.eci >= 0)
            w.put(7, 4).put(static_cast<uint32_t>(c.eci), 8);
        byteSegment(w, c.bytes).put(0, 4);
        const auto result = read(w);
        ASSERT_TRUE(result) << c.eci;
        EXPECT_EQ(result->Text, c.text) << c.eci;
        EXPECT_TRUE(result->UnknownEcis.empty()) << c.eci;
    }

    // A UTF-16 character split over two byte segments, then digits between characters.
    TBitWriter split;
    split.put(7, 4).put(25, 8);
    byteSegment(split, std::string("\x04", 1));
    byteSegment(split, std::string("\x10", 1)).put(1, 4).put(2, 10).put(42, 7);
    byteSegment(split, std::string("\x00\x42", 2)).put(0, 4);
    const auto joined = read(split);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->Text, "\xD0\x90"
                            "42B");

    // 19 is unassigned and 1000 (a three-byte designator) no character set: bytes kept, values told.
    TBitWriter unknown;
    unknown.put(7, 4).put(19, 8);
    byteSegment(unknown, "\xE9");
    unknown.put(7, 4).put(0xC0, 8).put(1000, 16);
    byteSegment(unknown, "\xFF").put(0, 4);
    const auto kept = read(unknown);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Text, "\xC3\xA9\xC3\xBF");
    EXPECT_EQ(kept->UnknownEcis, (std::vector<int>{19, 1000}));
    // A first byte 111xxxxx is still no designator.
    EXPECT_FALSE(read(TBitWriter().put(7, 4).put(0xE0, 8).put(0, 8)));
    // The CHARACTER_SET hint still names the set of bytes without an ECI.
    defined.put(TDecodeHintType::CHARACTER_SET, std::string("Shift_JIS"));
    TBitWriter sjis;
    byteSegment(sjis, "\x82\xA0").put(0, 4);
    const auto named = read(sjis);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Text, "\xE3\x81\x82");
}

TEST(QrDecodedBitStreamParserTest, StructuredAppend) {
    TBitWriter w;
    w.put(3, 4).put(0x12, 8).put(0x34, 8).put(1, 4).put(1, 10).put(5, 4).put(0, 4);
    auto result = decode(w);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text, "5");
    EXPECT_TRUE(result->structuredAppend());
    EXPECT_EQ(result->StructuredAppendSequenceNumber, 18);
    EXPECT_EQ(result->StructuredAppendParity, 52);
    EXPECT_EQ(text(TBitWriter().put(3, 4).put(0x12, 8).put(0x3, 4)), "<nothing>"); // cut short
}

TEST(QrDecodedBitStreamParserTest, KanjiAndHanzi) {
    // Shift_JIS 0x935F and 0xE4AA: one below and one above the 0x1F00 split.
    auto kanjiValue = [](int sjis) {
        const int w = sjis - (sjis < 0xE040 ? 0x8140 : 0xC140);
        return static_cast<uint32_t>((w >> 8) * 0xC0 + (w & 0xFF));
    };
    TBitWriter kanji;
    kanji.put(8, 4).put(2, 8).put(kanjiValue(0x935F), 13).put(kanjiValue(0xE4AA), 13).put(0, 4);
    EXPECT_EQ(text(kanji), "\xE7\x82\xB9\xE8\x8C\x97"); // 点 茗
    EXPECT_EQ(text(TBitWriter().put(8, 4).put(3, 8).put(kanjiValue(0x935F), 13)), "<nothing>");

    // GB 2312: rows 1-9 (symbols, kana, box drawing) add 0xA1A1, rows 16 and up add 0xA6A1.
    auto hanziValue = [](int gb) {
        const int w = gb - (gb < 0xB0A1 ? 0xA1A1 : 0xA6A1);
        return static_cast<uint32_t>((w >> 8) * 0x60 + (w & 0xFF));
    };
    struct Case {
        int gb;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{{0xA1A2, "\xE3\x80\x81"},    // 、 row 1
                                           {0xA4A2, "\xE3\x81\x82"},    // あ row 4
                                           {0xA5A2, "\xE3\x82\xA2"},    // ア row 5
                                           {0xA6A1, "\xCE\x91"},        // Α row 6
                                           {0xA8A1, "\xC4\x81"},        // ā row 8
                                           {0xA9A4, "\xE2\x94\x80"},    // ─ row 9
                                           {0xB0A1, "\xE5\x95\x8A"},    // 啊 row 16
                                           {0xD6D0, "\xE4\xB8\xAD"}}) { // 中
        TBitWriter w;
        w.put(13, 4).put(1, 4).put(1, 8).put(hanziValue(c.gb), 13).put(0, 4);
        EXPECT_EQ(text(w), c.text) << std::hex << c.gb;
    }
    // Another subset is skipped without reading its characters.
    EXPECT_EQ(text(TBitWriter().put(13, 4).put(2, 4).put(0, 8).put(1, 4).put(1, 10).put(9, 4).put(0, 4)), "9");
}

TEST(QrDecodedBitStreamParserTest, HashTenTextStaysAsCarried) {
    for (const std::string s : {"Room #10", "#100days", "line1#10line2#13#10end"}) {
        TBitWriter w;
        w.put(4, 4).put(static_cast<uint32_t>(s.size()), 8).bytes(s).put(0, 4);
        EXPECT_EQ(text(w), s);
    }
}

TEST(QrDecodedBitStreamParserTest, MixedSegmentsConcatenate) {
    TBitWriter w;
    w.put(1, 4).put(4, 10).put(202, 10).put(4, 4);                     // 2024
    w.put(2, 4).put(4, 9).put(41 * 45 + 10, 11).put(11 * 45 + 12, 11); // -ABC
    w.put(4, 4).put(4, 8).bytes("xyz!").put(0, 4);
    EXPECT_EQ(text(w), "2024-ABCxyz!");
}

TEST(QrDecodedBitStreamParserTest, ArbitraryStreamsOnlyLetTheTwoScanEndingErrorsOut) {
    std::mt19937 random(2024);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes(1 + random() % 60);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        // Favour indicators that name a mode so that segments are actually entered.
        bytes[0] =
            static_cast<uint8_t>((bytes[0] & 0x0F) | (std::array<int, 8>{1, 2, 3, 4, 5, 7, 8, 13}[round % 8] << 4));
        for (int version : {1, 10, 27}) {
            try {
                if (TDecodedBitStreamParser::decode(bytes, version, "", nullptr)) ++decoded;
            } catch (const EFormatError&) {
            } catch (const EListError&) {}
        }
    }
    EXPECT_GT(decoded, 0);
}
