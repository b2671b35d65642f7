// PDF417 codewords to text: error correction over GF(929) at and past its limit, and the data
// compaction modes, character-set designators and the Macro control block.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "barcode/Pdf417/Pdf417Decoder.h"

using namespace barcode::pdf417;

namespace {

// Check codewords as an encoder makes them: the data times x^k modulo the product of (x - 3^i),
// i = 1..k, each remainder coefficient negated.
std::vector<int> checkCodewords(const std::vector<int>& data, int k) {
    std::vector<int> generator{1}; // highest power first
    int root = 1;
    for (int i = 1; i <= k; ++i) {
        root = root * 3 % 929;
        std::vector<int> next(generator.size() + 1, 0);
        for (size_t j = 0; j < generator.size(); ++j) {
            next[j] = (next[j] + generator[j]) % 929;
            next[j + 1] = (next[j + 1] + 929 - generator[j] * root % 929) % 929;
        }
        generator = next;
    }
    std::vector<int> remainder(static_cast<size_t>(k), 0);
    for (int d : data) {
        const int factor = (d + remainder[0]) % 929;
        for (size_t j = 0; j + 1 < static_cast<size_t>(k); ++j)
            remainder[j] = (remainder[j + 1] + 929 - factor * generator[j + 1] % 929) % 929;
        remainder[static_cast<size_t>(k - 1)] = (929 - factor * generator[static_cast<size_t>(k)] % 929) % 929;
    }
    for (int& r : remainder) r = (929 - r) % 929;
    return remainder;
}

// A whole PDF417 codeword sequence: length descriptor, data, check codewords of `level`.
std::vector<int> symbol(const std::vector<int>& data, int level) {
    std::vector<int> all{static_cast<int>(data.size()) + 1};
    all.insert(all.end(), data.begin(), data.end());
    const std::vector<int> check = checkCodewords(all, 2 << level);
    all.insert(all.end(), check.begin(), check.end());
    return all;
}

std::string decodedText(const std::vector<int>& data, int level = 2) {
    const auto content = decodeCodewords(symbol(data, level), {}, 2 << level, false);
    return content ? content->decoded.Text : std::string("<none>");
}

} // namespace

TEST(Pdf417ErrorCorrection, CheckCodewordsOfTheWorkedExample) {
    // "PDF417" at level 1: length descriptor 5, text codewords, four check codewords.
    EXPECT_EQ(checkCodewords({5, 453, 178, 121, 239}, 4), (std::vector<int>{452, 327, 657, 619}));
    const auto content = decodeCodewords({5, 453, 178, 121, 239, 452, 327, 657, 619}, {}, 4, false);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "PDF417");
    EXPECT_EQ(content->decoded.ECLevel, "1");
}

namespace {

// Byte compaction codewords: six bytes per five codewords (base 900), single codewords for the rest.
std::vector<int> byteCodewords(const std::string& bytes, bool trailingSingles = true) {
    std::vector<int> out;
    size_t i = 0;
    const size_t whole = trailingSingles && bytes.size() % 6 == 0 ? bytes.size() - 6 : bytes.size();
    for (; i + 6 <= whole; i += 6) {
        uint64_t value = 0;
        for (size_t j = 0; j < 6; ++j) value = value << 8 | static_cast<uint8_t>(bytes[i + j]);
        std::vector<int> group(5);
        for (int j = 4; j >= 0; --j) {
            group[static_cast<size_t>(j)] = static_cast<int>(value % 900);
            value /= 900;
        }
        out.insert(out.end(), group.begin(), group.end());
    }
    for (; i < bytes.size(); ++i) out.push_back(static_cast<uint8_t>(bytes[i]));
    return out;
}

// Numeric compaction codewords: groups of up to 44 digits, "1" prefixed, in base 900.
std::vector<int> numericCodewords(const std::string& digits) {
    std::vector<int> out;
    for (size_t start = 0; start < digits.size(); start += 44) {
        std::string number = "1" + digits.substr(start, 44);
        std::vector<int> group;
        while (number != "0" && !number.empty()) {
            std::string quotient;
            int remainder = 0;
            for (char c : number) {
                remainder = remainder * 10 + (c - '0');
                if (!quotient.empty() || remainder / 900 > 0)
                    quotient.push_back(static_cast<char>('0' + remainder / 900));
                remainder %= 900;
            }
            group.insert(group.begin(), remainder);
            number = quotient.empty() ? "0" : quotient;
        }
        out.insert(out.end(), group.begin(), group.end());
    }
    return out;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(Pdf417ErrorCorrection, EveryLevelAtItsLimitAndOnePast) {
    std::mt19937 random(417);
    for (int level = 0; level <= 8; ++level) {
        const int k = 2 << level;
        const int limit = k - 2;
        std::vector<int> data(40);
        for (int& d : data) d = static_cast<int>(random() % 900);
        const std::vector<int> good = symbol(data, level);
        const int n = static_cast<int>(good.size());
        // (errors, erasures) pairs: on the limit, then one past it.
        const std::vector<std::pair<int, int>> onLimit{
            {limit / 2, limit % 2}, {0, limit}, {limit / 4, limit - 2 * (limit / 4)}};
        const std::vector<std::pair<int, int>> past{{limit / 2 + 1, 0}, {0, limit + 1}, {limit / 2, limit % 2 + 1}};
        for (int round = 0; round < 2; ++round) {
            for (const auto& [errors, erasures] : round == 0 ? onLimit : past) {
                std::vector<int> positions(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) positions[static_cast<size_t>(i)] = i;
                std::shuffle(positions.begin(), positions.end(), random);
                std::vector<int> received = good;
                std::vector<int> erased(positions.begin() + errors, positions.begin() + errors + erasures);
                for (int i = 0; i < errors + erasures; ++i) {
                    int& cw = received[static_cast<size_t>(positions[static_cast<size_t>(i)])];
                    cw = (cw + 1 + static_cast<int>(random() % 928)) % 929;
                }
                std::vector<int> corrected = received;
                const bool ok = correctErrors(corrected, erased, k);
                SCOPED_TRACE("level " + std::to_string(level) + " errors " + std::to_string(errors) + " erasures " +
                             std::to_string(erasures));
                if (round == 0) {
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(corrected, good);
                } else {
                    EXPECT_FALSE(ok);
                    EXPECT_FALSE(decodeCodewords(received, erased, k, false));
                }
            }
        }
    }
}

TEST(Pdf417ErrorCorrection, RefusesBadShapes) {
    const std::vector<int> good = symbol({1, 2, 3}, 1);
    std::vector<int> copy = good;
    EXPECT_FALSE(correctErrors(copy, {}, 0));
    EXPECT_FALSE(correctErrors(copy, {}, static_cast<int>(good.size())));
    std::vector<int> huge(1000, 0);
    EXPECT_FALSE(correctErrors(huge, {}, 8));
    // An out-of-field value counts as an erasure; a wrong index in the erasure list is ignored.
    copy[2] = 5000;
    EXPECT_TRUE(correctErrors(copy, {-3, 99}, 4));
    EXPECT_EQ(copy, good);
}

TEST(Pdf417Decoder, TextSubModes) {
    const std::vector<std::pair<std::vector<int>, std::string>> cases{
        {{453, 178, 121, 239}, "PDF417"},
        {{810, 59}, "ab"},            // lower latch
        {{810, 811, 89}, "aBc"},      // alpha shift from lower
        {{28, 59, 29}, "A1;"},        // mixed latch, punctuation shift, padding
        {{841, 750, 59, 1}, "1;<AB"}, // punctuation latch from mixed, alpha latch from punctuation
        {{28, 1 * 30 + 26, 27 * 30 + 0, 28 * 30 + 28, 0 * 30 + 29}, "A1 aA"}, // mixed to lower to alpha
        {{810, 59, 900, 1}, "abAB"},                                          // the text latch returns to alpha
        {{29, 913, 233, 59},
         "A\xC3\xA9"
         "B"}, // byte shift inside text
        {{26 * 30 + 28, 11 * 30 + 12, 15 * 30 + 29}, " \r\t#"},
    };
    for (const auto& [data, text] : cases) EXPECT_EQ(decodedText(data), text);
}

TEST(Pdf417Decoder, ByteAndNumericCompaction) {
    const std::vector<std::pair<std::vector<int>, std::string>> cases{
        {join({{901}, byteCodewords("abcdefg")}), "abcdefg"},
        {join({{901}, byteCodewords("hello")}), "hello"},
        {join({{901}, byteCodewords("0123456789a")}), "0123456789a"}, // five trailing single bytes
        {join({{924},
               byteCodewords("\x01\x80\xff"
                             "abcdefghi",
                             false)}),
         std::string("\x01\xC2\x80\xC3\xBF") + "abcdefghi"},
        {join({{902}, numericCodewords("000123")}), "000123"},
        {{902, 1, 211, 223}, "000123"},
        {join({{902}, numericCodewords("12345678901234567890123456789012345678901234567890")}),
         "12345678901234567890123456789012345678901234567890"},
        {join({{902}, numericCodewords("99999999999999999999999999999999999999999999")}),
         "99999999999999999999999999999999999999999999"},
        {join({{29, 902}, numericCodewords("42"), {900, 1}, {901}, byteCodewords("x")}), "A42ABx"},
    };
    for (const auto& [data, text] : cases) EXPECT_EQ(decodedText(data), text);
}

TEST(Pdf417Decoder, CharacterSetDesignators) {
    const std::vector<std::pair<std::vector<int>, std::string>> cases{
        {{29, 927, 7, 901, 0xD0}, "A\xD0\xB0"},   // ISO-8859-5
        {{927, 26, 901, 0xC3, 0xA9}, "\xC3\xA9"}, // UTF-8 bytes kept
        {{927, 9, 913, 0xE1, 1},
         "\xCE\xB1"
         "AB"},                                                      // ISO-8859-7 through a byte shift
        {{901, 0xE9, 927, 26, 901, 0xC3, 0xA9}, "\xC3\xA9\xC3\xA9"}, // Latin-1 before the designator
        {{927, 899, 1}, "AB"},                                       // binary data
        {{927, 33, 901, 'A', 0, 0xE9, 0}, "A\xC3\xA9"},              // UTF-16LE
        {join({{927, 35, 901}, byteCodewords(std::string("\x00\xF6\x01\x00\x41\x00\x00\x00", 8))}), "\xF0\x9F\x98\x80"
                                                                                                    "A"}, // UTF-32LE
        {{926, 5, 5, 925, 3, 1}, "AB"}, // designators of no character set: the bytes are kept
        {{927, 20, 901, 0x93, 0x5F, 927, 3, 901, 0xE9}, "\xE7\x82\xB9\xC3\xA9"}, // Shift JIS, then Latin-1
    };
    for (const auto& [data, text] : cases) EXPECT_EQ(decodedText(data), text);
    EXPECT_EQ(decodedText({1, 927}), "<none>");
    EXPECT_EQ(decodedText({1, 926, 5}), "<none>");
    EXPECT_EQ(decodedText({1, 927, 900, 1}), "<none>"); // a command codeword is no value
}

TEST(Pdf417Decoder, MacroControlBlockIsNotText) {
    auto content = decodeCodewords(symbol({1, 928, 111, 102, 17, 53, 923, 1, 14}, 2), {}, 8, false);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "AB");
    EXPECT_EQ(content->details.structuredAppendIndex, 2);
    EXPECT_EQ(content->details.structuredAppendCount, 4);
    EXPECT_EQ(content->details.structuredAppendId, "017053");

    content = decodeCodewords(symbol({1, 928, 111, 103, 17, 53, 923, 0, 1, 2, 922, 900, 900}, 3), {}, 16, false);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "AB");
    EXPECT_EQ(content->details.structuredAppendIndex, 3);
    EXPECT_EQ(content->details.structuredAppendCount, 4); // the last segment tells the count

    // Data after the control block, a segment index past the count, or a block without data: none.
    EXPECT_EQ(decodedText({1, 928, 111, 102, 17, 922, 1}), "<none>");
    EXPECT_EQ(decodedText({1, 928, 111, 105, 17, 923, 1, 14}), "<none>");
    EXPECT_EQ(decodedText({928, 111, 102, 17}), "<none>");
}

TEST(Pdf417Decoder, RefusesWhatItCannotRead) {
    const std::vector<std::vector<int>> cases{
        {1, 921, 1},                    // reader initialisation after the first codeword
        {918, 1},                       // linkage
        {1, 903, 1},                    // reserved
        {902, 0},                       // numeric group without its leading 1
        {901, 300},                     // single byte above 255
        {924, 899, 899, 899, 899, 899}, // six bytes that overflow
        {913},                          // byte shift at the end
    };
    for (const auto& data : cases) EXPECT_EQ(decodedText(data), "<none>");
    // The length descriptor must count the data codewords.
    std::vector<int> wrongLength = symbol({1, 2}, 1);
    wrongLength[0] = 2;
    const std::vector<int> check = checkCodewords({2, 1, 2}, 4);
    std::copy(check.begin(), check.end(), wrongLength.begin() + 3);
    EXPECT_FALSE(decodeCodewords(wrongLength, {}, 4, false));
    EXPECT_FALSE(decodeCodewords({}, {}, 4, false));
    EXPECT_FALSE(decodeCodewords({3, 1, 2}, {}, 3, false));
}

// Reader initialisation: the first data codeword says the symbol programs the reader; the data
// that follow are read as usual, Macro control block included.
TEST(Pdf417Decoder, ReaderInitialisationFirstMarksTheSymbol) {
    auto content = decodeCodewords(symbol({921, 1}, 1), {}, 4, false);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "AB");
    EXPECT_TRUE(content->details.readerInit);

    content = decodeCodewords(symbol({921, 1, 928, 111, 102, 17, 53, 923, 1, 14}, 2), {}, 8, false);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "AB");
    EXPECT_TRUE(content->details.readerInit);
    EXPECT_EQ(content->details.structuredAppendIndex, 2);

    content = decodeCodewords(symbol({1, 2}, 1), {}, 4, false);
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->details.readerInit);

    // MicroPDF417 has no length descriptor: the first codeword of all.
    const std::vector<int> data{921, 1, 900};
    content = decodeCodewords(join({data, checkCodewords(data, 7)}), {}, 7, true);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "AB");
    EXPECT_TRUE(content->details.readerInit);
    // Twice, or after data or an ECI, it is malformed.
    for (const std::vector<int>& late : std::vector<std::vector<int>>{{921, 921, 1}, {927, 26, 921, 1}})
        EXPECT_EQ(decodedText(late), "<none>");
}

TEST(Pdf417Decoder, MicroHasNoLengthDescriptor) {
    std::vector<int> data{453, 178, 121, 239, 900};
    const std::vector<int> check = checkCodewords(data, 7);
    std::vector<int> all = join({data, check});
    all[1] = 0;
    all[6] = 17;
    const auto content = decodeCodewords(all, {}, 7, true);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "PDF417");
    EXPECT_EQ(content->decoded.ECLevel, "58%");
}

TEST(Pdf417Decoder, RandomCodewordsReturnOrRefuseCleanly) {
    // Mostly mode codewords and small values, so the compaction paths are exercised deeply.
    std::mt19937 random(929);
    for (int round = 0; round < 3000; ++round) {
        std::vector<int> data;
        const int n = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i) {
            const int kind = static_cast<int>(random() % 4);
            data.push_back(kind == 0 ? 900 + static_cast<int>(random() % 29)
                                     : static_cast<int>(random() % (kind == 1 ? 256 : 900)));
        }
        const auto content = decodeCodewords(symbol(data, 1), {}, 4, round % 2 == 1);
        if (content) {
            EXPECT_FALSE(content->decoded.Text.empty());
        }
    }
}

TEST(Pdf417Decoder, MicroSymbolsAsZintDrewThem) {
    // Codewords read from zint --dump of 3-column, 12-row MicroPDF417 symbols (18 check codewords).
    const std::vector<int> first{900, 815, 11,  74,  416, 577, 258, 581, 146, 841, 572, 928,
                                 111, 100, 923, 1,   111, 102, 91,  316, 765, 10,  823, 440,
                                 40,  629, 383, 683, 214, 679, 928, 592, 295, 616, 554, 910};
    const std::vector<int> second{900, 828, 244, 527, 26,  257, 258, 808, 79,  89,  928, 111,
                                  101, 923, 1,   111, 102, 922, 65,  221, 155, 424, 320, 715,
                                  123, 41,  487, 411, 36,  842, 840, 693, 905, 339, 504, 844};
    auto content = decodeCodewords(first, {}, 18, true);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "falcon thistle 1/2");
    EXPECT_EQ(content->details.structuredAppendIndex, 0);
    EXPECT_EQ(content->details.structuredAppendCount, 2);
    content = decodeCodewords(second, {}, 18, true);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->decoded.Text, "sierra iris 2/2");
    EXPECT_EQ(content->details.structuredAppendIndex, 1);
    EXPECT_EQ(content->details.structuredAppendCount, 2);
}
