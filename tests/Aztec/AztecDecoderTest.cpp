// The Aztec decoder on symbols drawn by an independent encoder: module dumps of zint
// (tests/data/aztec/make-dumps.sh) read into a grid, layers and data codewords taken from the
// symbol's own mode message, then the text compared with the encoder's input.

#include <fstream>
#include <optional>
#include <utility>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "barcode/Aztec/AztecDecoder.h"

namespace barcode::aztec {
namespace {

// Turns rows of hex digits into a square grid whose side is the number of rows. Bits past the side
// are ignored: a row of 15 modules needs four digits, which is 16 bits, and the last one is never
// read.
TBitMatrix loadDump(const std::string& name) {
    std::ifstream file(std::string(TEST_DATA_DIR) + "/aztec/" + name + ".txt");
    EXPECT_TRUE(file) << name;
    std::vector<std::string> rows;
    for (std::string line; std::getline(file, line);) {
        std::string bits;
        for (char c : line) {
            if (c == ' ') continue;
            const int v = std::stoi(std::string(1, c), nullptr, 16);
            // Highest bit first, so the leftmost module comes from the top bit of its digit: 'A'
            // gives 1010.
            for (int b = 3; b >= 0; --b) bits.push_back((v >> b & 1) != 0 ? '1' : '0');
        }
        rows.push_back(bits);
    }
    const int side = static_cast<int>(rows.size());
    TBitMatrix matrix(side);
    // A row with fewer bits than there are rows makes at() throw, so a row cut short is not taken
    // for light modules.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            matrix.setBit(x, y, rows[static_cast<size_t>(y)].at(static_cast<size_t>(x)) == '1');
    return matrix;
}

// The mode message round the bullseye: clockwise from the top-left corner, the orientation
// modules and (full-range) the central grid line left out. Compact symbols have a light ring
// only inside the mode message, full-range ones a dark ring there and light just inside.
TAztecSymbol symbolOf(const std::string& name) {
    // All bits of the mode message are collected, but only the first 8 (compact) or 16
    // (full-range) are used. The check bits behind them are not applied, so the dumps have to be
    // undamaged.
    TBitMatrix bits = loadDump(name);
    const int c = bits.width() / 2;
    const bool compact = bits.getBit(c - 5, c - 5); // orientation mark, or the light ring
    // Distance from the centre to the ring that carries the mode message. In a compact symbol 15
    // modules wide the centre is 7, so the ring runs from 2 to 12.
    const int radius = compact ? 5 : 7;
    std::vector<int> offsets;
    // The two modules at each end of a side belong to the orientation marks. That leaves -3 to 3
    // for compact symbols, seven bits a side and 28 in all, and -5 to 5 without 0 for full-range
    // ones, ten a side and 40 in all.
    for (int i = -radius + 2; i <= radius - 2; ++i)
        if (compact || i != 0) offsets.push_back(i);
    std::vector<int> mode;
    mode.reserve(4 * offsets.size());
    // Top, right, bottom, left. The offset is negated on the last two sides so that the walk stays
    // clockwise; with another order or sign the fields below would be cut from the wrong bits.
    for (int i : offsets) mode.push_back(bits.getBit(c + i, c - radius));
    for (int i : offsets) mode.push_back(bits.getBit(c + radius, c + i));
    for (int i : offsets) mode.push_back(bits.getBit(c - i, c + radius));
    for (int i : offsets) mode.push_back(bits.getBit(c - radius, c - i));
    auto value = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) v = v << 1 | mode[static_cast<size_t>(i)];
        return v;
    };
    // The grid is moved away here, so every module of the mode message has to be read before this
    // line.
    TAztecSymbol symbol{std::move(bits), compact, 0, 0};
    // Both fields store their value less one. For "compact1_upper" the layer bits 00 give 1 layer
    // and the count bits 000010 give 3 data codewords. The count is taken as a plain number, which
    // holds only for symbols without the reader-initialisation mark.
    symbol.layers = compact ? value(0, 2) + 1 : value(0, 5) + 1;
    symbol.dataCodewords = compact ? value(2, 6) + 1 : value(5, 11) + 1;
    return symbol;
}

// What the encoder was asked to draw, with the expected text in UTF-8 whatever character set the
// symbol itself uses.
struct TCase {
    const char* fixture;
    bool compact;
    int layers;
    std::string text;
};

class AztecFixture : public ::testing::TestWithParam<TCase> {};

TEST_P(AztecFixture, DecodesTheEncodersInput) {
    const TCase& c = GetParam();
    const TAztecSymbol symbol = symbolOf(c.fixture);
    // These three checks stop the test before decoding, so a bad dump or a misread mode message is
    // not mistaken for a decoder failure.
    ASSERT_EQ(symbol.compact, c.compact);
    ASSERT_EQ(symbol.layers, c.layers);
    ASSERT_EQ(symbol.bits.width(), symbolSide(c.compact, c.layers));
    const auto content = decodeSymbol(symbol);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->decoded.Text, c.text);
    EXPECT_FALSE(content->decoded.Gs1);
    EXPECT_EQ(content->decoded.ErrorsCorrected, 0);
    EXPECT_EQ(content->details.layers, c.layers);
    EXPECT_EQ(content->details.compact, c.compact);
    // -1 stands for a symbol without a structured append header, since 0 is already the first
    // position.
    EXPECT_EQ(content->details.structuredAppendIndex, -1);
    EXPECT_FALSE(content->details.rune);
    EXPECT_FALSE(content->decoded.ECLevel.empty());
    EXPECT_EQ(content->decoded.ECLevel.back(), '%');
}

// The fixture name becomes the test name, so it must be unique and hold only letters, digits and
// underscores. Literals are split after some hex escapes because a following letter such as the b
// of "binary" or the C of "CD" would be read as one more hex digit.
INSTANTIATE_TEST_SUITE_P(
    Zint, AztecFixture,
    ::testing::Values(
        TCase{"compact1_upper", true, 1, "ABC"}, TCase{"compact2_punct", true, 2, "Hello, World! 123.45"},
        TCase{"compact3_mixed", true, 3, "a@b\\c~ Mixed: ok. Yes, 12,34"},
        TCase{"compact4_text", true, 4, "The quick brown fox jumps over the lazy dog 0123456789"},
        TCase{"full5_shifts", false, 5, "lower UPPER lower U digits 42 x. Shift: Ab; end!"},
        TCase{"full15_words10", false, 15, "Layers of ten-bit codewords, fifteen of them"},
        TCase{"full23_words12", false, 23, "Twelve-bit codewords from twenty-three layers on"},
        // Bytes without an ECI are ISO-8859-1.
        TCase{"binary_short", true, 2,
              "\xC2\x80\xC2\x81\xC3\xBE"
              "binary\xC3\xBF"},
        TCase{"binary_long", true, 4,
              "AB\xC2\xA0\xC2\xA1\xC2\xA2\xC2\xA3\xC2\xA4\xC2\xA5\xC2\xA6\xC2\xA7\xC2\xA8\xC2\xA9\xC2\xAA\xC2\xAB\xC2"
              "\xAC\xC2\xAD\xC2\xAE\xC2\xAF\xC2\xB0\xC2\xB1\xC2\xB2\xC2\xB3\xC2\xB4\xC2\xB5\xC2\xB6\xC2\xB7\xC2\xB8"
              "\xC2\xB9\xC2\xBA\xC2\xBB\xC2\xBC\xC2\xBD\xC2\xBE\xC2\xBF\xC3\x80\xC3\x81\xC3\x82\xC3\x83\xC3\x84\xC3"
              "\x85\xC3\x86\xC3\x87\xC3\x88\xC3\x89"
              "CD"},
        TCase{"controls", true, 2, "tab\there\r\nnul\x01\x1d\x7f^_`|~"}, TCase{"eci_utf8", true, 2, "Grüße, ΑΒΓ"},
        TCase{"eci_greek", true, 2, "ΑΒΓ αβγ"}, TCase{"eci_cyrillic", true, 2, "Привет мир"},
        TCase{"eci_sjis", true, 2, "テスト漢字abc"}, TCase{"eci_utf16le", true, 4, "UTF16 Ωmega"},
        TCase{"eci_utf32", true, 4, "UTF32 y"}),
    [](const auto& info) { return std::string(info.param.fixture); });

TEST(AztecDecoder, Gs1FlagOpensTheMessageAndLaterFlagsAreGroupSeparators) {
    const auto content = decodeSymbol(symbolOf("gs1"));
    ASSERT_TRUE(content.has_value());
    EXPECT_TRUE(content->decoded.Gs1);
    // The opening flag leaves no character in the text; only the later one shows up, as 0x1D. The
    // literal is split there so that the 2 of "21XYZ" does not join the escape.
    EXPECT_EQ(content->decoded.Text, "0109501101530003"
                                     "10ABC123\x1d"
                                     "21XYZ");
}

TEST(AztecDecoder, StructuredAppendHeaderIsNotText) {
    const auto withId = decodeSymbol(symbolOf("structapp_id"));
    ASSERT_TRUE(withId.has_value());
    EXPECT_EQ(withId->decoded.Text, "PART TWO");
    // Positions count from 0 while the count is the plain total, so this is the second of three.
    EXPECT_EQ(withId->details.structuredAppendIndex, 1);
    EXPECT_EQ(withId->details.structuredAppendCount, 3);
    EXPECT_EQ(withId->details.structuredAppendId, "ID42");

    const auto noId = decodeSymbol(symbolOf("structapp_noid"));
    ASSERT_TRUE(noId.has_value());
    EXPECT_EQ(noId->decoded.Text, "first");
    EXPECT_EQ(noId->details.structuredAppendIndex, 0);
    EXPECT_EQ(noId->details.structuredAppendCount, 2);
    EXPECT_EQ(noId->details.structuredAppendId, "");
}

// Module `p` of the outermost ring of a compact symbol, in reading order: each ring position
// holds the outer bit of a pair, so positions `wordBits / 2` apart fall in different codewords.
std::pair<int, int> outerRingModule(int side, int p) {
    // A layer is two modules thick, so each side owns side - 2 pairs and leaves the last two
    // modules to the next side. The result is (x, y), going down the left side, along the bottom,
    // up the right and back along the top. For side 15 that is 4 * 13 = 52 pairs, or 104 bits: 17
    // codewords of 6 bits and the 2 leftover ones.
    const int pairs = side - 2;
    if (p < pairs) return {0, p};
    p -= pairs;
    if (p < pairs) return {p, side - 1};
    p -= pairs;
    if (p < pairs) return {side - 1, side - 1 - p};
    p -= pairs;
    return {side - 1 - p, 0};
}

TEST(AztecDecoder, CorrectsUpToOneCheckWordShortOfHalfTheCheckWordsThenGivesUp) {
    // Compact symbols of one layer: 17 codewords of 6 bits after 2 leftover bits (the first ring
    // position); (check - 1) / 2 errors at most.
    for (const auto& [fixture, text] : {std::pair{"compact1_upper", "ABC"}, std::pair{"structapp_noid", "first"}}) {
        TAztecSymbol symbol = symbolOf(fixture);
        ASSERT_EQ(symbol.layers, 1);
        // With 3 data codewords there are 14 check words, and (14 - 1) / 2 = 6 errors are
        // corrected although 14 check words could in theory correct 7.
        const int limit = (17 - symbol.dataCodewords - 1) / 2;
        const int side = symbol.bits.width();
        for (int e = 1; e <= limit + 1; ++e) {
            // A codeword covers three ring positions and position 0 holds the leftover bits, so
            // positions 1, 4, 7 and so on each damage a new codeword. Two flips in one codeword
            // would count as a single error.
            const auto [x, y] = outerRingModule(side, 1 + (e - 1) * 3);
            // Flips are never undone, so at step e the symbol has exactly e wrong codewords.
            symbol.bits.flip(x, y);
            const auto content = decodeSymbol(symbol);
            if (e <= limit) {
                ASSERT_TRUE(content.has_value()) << fixture << " " << e;
                EXPECT_EQ(content->decoded.Text, text);
                EXPECT_EQ(content->decoded.ErrorsCorrected, e);
            } else {
                EXPECT_FALSE(content.has_value()) << fixture << " " << e;
            }
        }
    }
}

TEST(AztecDecoder, ErrorCorrectionLevelIsTheShareOfCheckCodewords) {
    const auto content = decodeSymbol(symbolOf("compact1_upper")); // 14 of 17 codewords
    ASSERT_TRUE(content.has_value());
    // 14 / 17 is 82.35 %, shown without the fraction.
    EXPECT_EQ(content->decoded.ECLevel, "82%");
    // 18 bits fill two whole bytes and part of a third, so 3 bytes are expected.
    EXPECT_EQ(content->decoded.RawBytes.size(), 3u * 6u / 8u + 1u); // the 3 data codewords, packed
}

TEST(AztecDecoder, RefusesMalformedSymbols) {
    const TAztecSymbol good = symbolOf("compact2_punct");
    ASSERT_TRUE(decodeSymbol(good).has_value());
    // Keeps the good grid and changes only what is claimed about it, so each refusal below comes
    // from the claimed shape or count.
    auto with = [&](bool compact, int layers, int data) {
        TAztecSymbol s{good.bits, compact, layers, data};
        return decodeSymbol(s);
    };
    EXPECT_FALSE(with(true, 3, good.dataCodewords));  // side does not match
    EXPECT_FALSE(with(false, 1, good.dataCodewords)); // full-range of the same side
    EXPECT_FALSE(with(true, 2, 0));
    EXPECT_FALSE(with(true, 2, 40)); // no check codewords left (40 codewords in all)
    // A single check codeword is refused as well, not just a count that leaves none.
    EXPECT_FALSE(with(true, 2, 39));
    EXPECT_FALSE(with(true, 0, 1));
    EXPECT_FALSE(with(true, 5, 1));
    // 0 means that no such symbol exists: compact ones have 1 to 4 layers, full-range ones 1 to
    // 32.
    EXPECT_EQ(symbolSide(true, 5), 0);
    EXPECT_EQ(symbolSide(false, 33), 0);
    // An empty grid: every codeword zero is a codeword of the code, but not a stuffed one.
    TAztecSymbol blank{TBitMatrix(15), true, 1, 3};
    // Error correction finds nothing wrong here, so the refusal has to come from the stuffing
    // rule, under which no codeword is all zeros.
    EXPECT_FALSE(decodeSymbol(blank));
}

TEST(AztecDecoder, SymbolSides) {
    EXPECT_EQ(symbolSide(true, 1), 15);
    EXPECT_EQ(symbolSide(true, 4), 27);
    EXPECT_EQ(symbolSide(false, 1), 19);
    EXPECT_EQ(symbolSide(false, 4), 31);
    // Without extra grid lines the side would be 15 + 4 * 5 = 35; one more line on either side of
    // the centre makes 37. Twelve layers have two on either side, 63 + 4 = 67, and 32 layers have
    // four, 143 + 8 = 151.
    EXPECT_EQ(symbolSide(false, 5), 37); // the first grid lines beyond the core
    EXPECT_EQ(symbolSide(false, 12), 67);
    EXPECT_EQ(symbolSide(false, 32), 151);
}

// The mode message's count field: its top bit marks a reader-initialisation symbol only where no
// real count reaches it (compact with one layer, full-range up to 22 layers).
TEST(AztecDecoder, ReaderInitialisationInTheCountField) {
    struct TCase {
        bool compact;
        int layers, field, dataCodewords;
        bool readerInit;
    };
    for (const TCase& c : std::vector<TCase>{
             {true, 1, 0x05, 6, false},
             {true, 1, 0x20, 1, true},
             {true, 1, 0x25, 6, true},
             {true, 2, 0x25, 38, false}, // two compact layers hold 40 codewords
             {true, 4, 0x3F, 64, false},
             {false, 1, 0x00A, 11, false},
             {false, 1, 0x40A, 11, true},
             {false, 22, 0x7FF, 1024, true},
             {false, 22, 0x3FB, 1020, false}, // 22 layers hold 1020 codewords
             {false, 23, 0x40A, 1035, false},
             {false, 32, 0x7FF, 2048, false},
         }) {
        // The field is the count less one. For one compact layer 0x25 exceeds the 17 codewords
        // there are, so its top bit is the mark and the remaining 0x05 gives 6. With two layers
        // the same field is a real count, 37 + 1 = 38.
        const TDataCount count = dataCountOf(c.compact, c.layers, c.field);
        EXPECT_EQ(count.dataCodewords, c.dataCodewords) << c.compact << " " << c.layers << " " << c.field;
        EXPECT_EQ(count.readerInit, c.readerInit) << c.compact << " " << c.layers << " " << c.field;
    }
}

// Writes each {value, width} pair with its highest bit first, one bit per element: {2, 5} gives 0,
// 0, 0, 1, 0. Streams can thus be spelt out code by code, with 4-bit codes in digit mode and 5-bit
// codes in the others.
std::vector<uint8_t> bitsOf(std::initializer_list<std::pair<int, int>> fields) {
    std::vector<uint8_t> bits;
    for (const auto& [value, width] : fields)
        for (int b = width - 1; b >= 0; --b) bits.push_back(static_cast<uint8_t>(value >> b & 1));
    return bits;
}

TEST(AztecDecoder, BitStreams) {
    struct TStream {
        const char* what;
        std::vector<uint8_t> bits;
        // No value means that the stream must be refused.
        std::optional<std::string> text;
        bool gs1 = false;
    };
    // The first stream reads: latch to lower, a, shift to upper for B alone, b, latch to digits,
    // 0, shift to upper for C alone, 1. The same number means different things by mode: {3, 5} is
    // B after the shift and b after it has ended.
    const std::vector<TStream> streams = {
        {"U/S from lower and digit mode",
         bitsOf({{28, 5}, {2, 5}, {28, 5}, {3, 5}, {3, 5}, {30, 5}, {2, 4}, {15, 4}, {4, 5}, {3, 4}}), "aBb0C1"},
        {"P/S returns, P/L stays, U/L from punctuation",
         bitsOf({{0, 5}, {3, 5}, {29, 5}, {30, 5}, {4, 5}, {5, 5}, {1, 5}, {31, 5}, {2, 5}}), ". , : \rA"},
        {"punctuation shift from digit mode", bitsOf({{30, 5}, {3, 4}, {0, 4}, {2, 5}, {4, 4}}), "1\r\n2"},
        {"binary shift returns to lower", bitsOf({{28, 5}, {31, 5}, {2, 5}, {0x41, 8}, {0xE9, 8}, {2, 5}}),
         "A\xC3\xA9"
         "a"},
        {"binary shift of 31 bytes takes the long length",
         [] {
             // A 5-bit length of 0 announces an 11-bit length that holds the byte count less 31,
             // so 0 there means 31 bytes.
             auto b = bitsOf({{31, 5}, {0, 5}, {0, 11}});
             for (int i = 0; i < 31; ++i) {
                 auto byte = bitsOf({{'x', 8}});
                 b.insert(b.end(), byte.begin(), byte.end());
             }
             return b;
         }(),
         std::string(31, 'x')},
        {"latches among upper, lower, mixed and digit; binary shift returns to mixed",
         bitsOf({{29, 5},
                 {20, 5},
                 {28, 5},
                 {2, 5},
                 {29, 5},
                 {31, 5},
                 {1, 5},
                 {0x41, 8},
                 {21, 5},
                 {29, 5},
                 {2, 5},
                 {28, 5},
                 {30, 5},
                 {3, 4},
                 {14, 4},
                 {3, 5}}),
         "@aA\\A1B"},
        {"padding ones after the data end it", bitsOf({{2, 5}, {31, 5}, {31, 5}, {1, 1}}), "A"},
        {"FNC1 first is the GS1 flag",
         bitsOf({{0, 5}, {0, 5}, {0, 3}, {30, 5}, {2, 4}, {3, 4}, {0, 4}, {0, 5}, {0, 3}, {4, 4}}),
         "01\x1d"
         "2",
         true},
        {"FNC1 after data is GS", bitsOf({{2, 5}, {0, 5}, {0, 5}, {0, 3}, {3, 5}}),
         "A\x1d"
         "B"},
        {"ECI 7 switches the bytes to ISO-8859-5", bitsOf({{0, 5}, {0, 5}, {1, 3}, {9, 4}, {31, 5}, {1, 5}, {0xB0, 8}}),
         "\xD0\x90"},
        {"ECI with two digits",
         bitsOf({{0, 5}, {0, 5}, {2, 3}, {4, 4}, {8, 4}, {31, 5}, {1, 5}, {0xC3, 8}, {31, 5}, {1, 5}, {0xA9, 8}}),
         "\xC3\xA9"},
        {"FLG(7) is reserved", bitsOf({{2, 5}, {0, 5}, {0, 5}, {7, 3}, {2, 5}}), std::nullopt},
        {"an ECI digit outside 0..9", bitsOf({{0, 5}, {0, 5}, {1, 3}, {12, 4}, {2, 5}}), std::nullopt},
        {"ECI 899 is binary data, a character a byte",
         bitsOf({{0, 5}, {0, 5}, {3, 3}, {2 + 8, 4}, {2 + 9, 4}, {2 + 9, 4}, {31, 5}, {1, 5}, {0xE9, 8}}), "\xC3\xA9"},
        {"an ECI of no character set keeps the bytes",
         bitsOf({{0, 5}, {0, 5}, {2, 3}, {2 + 1, 4}, {2 + 9, 4}, {31, 5}, {1, 5}, {0xE9, 8}}), "\xC3\xA9"},
        {"structured append header without its count", bitsOf({{29, 5}, {29, 5}, {2, 5}}), std::nullopt},
        {"structured append header with a count below the position", bitsOf({{29, 5}, {29, 5}, {4, 5}, {3, 5}, {2, 5}}),
         std::nullopt},
        {"nothing but a header", bitsOf({{29, 5}, {29, 5}, {2, 5}, {3, 5}}), std::nullopt},
        {"no bits", {}, std::nullopt},
    };
    for (const TStream& s : streams) {
        const auto content = decodeBits(s.bits);
        // Ends the test on a mismatch, so the line below skips only streams whose refusal was
        // expected.
        ASSERT_EQ(content.has_value(), s.text.has_value()) << s.what;
        if (!content) continue;
        EXPECT_EQ(content->decoded.Text, *s.text) << s.what;
        EXPECT_EQ(content->decoded.Gs1, s.gs1) << s.what;
    }
    // The value of an ECI that names no character set is told with the result.
    const auto unknown = decodeBits(bitsOf({{0, 5}, {0, 5}, {2, 3}, {2 + 1, 4}, {2 + 9, 4}, {2, 5}}));
    ASSERT_TRUE(unknown.has_value());
    // Digits are coded as their value plus 2, so the codes 3 and 11 spell 1 and 9. The stream is
    // still decoded, and the number is reported beside the text.
    EXPECT_EQ(unknown->decoded.UnknownEcis, std::vector<int>{19});
}

TEST(AztecDecoder, Runes) {
    // Both ends of the one-byte range and a value between them; the text carries no leading zeros.
    for (int value : {0, 25, 255}) {
        const TAztecContent rune = runeContent(value);
        EXPECT_EQ(rune.decoded.Text, std::to_string(value));
        EXPECT_TRUE(rune.details.rune);
        EXPECT_TRUE(rune.details.compact);
        EXPECT_EQ(rune.details.layers, 0);
    }
}

} // namespace
} // namespace barcode::aztec
