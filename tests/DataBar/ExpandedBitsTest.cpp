/*
 * Checks that decodeExpandedBits turns the data bits of a DataBar Expanded symbol into GS1 text,
 * or gives nullopt when it refuses them. Tables of bits and expected text run through expectCases,
 * and TBits builds most of their rows field by field. The calls must follow the order of the
 * fields in the symbol, with padded() after the data, because it sets the size field from the
 * length reached. Further strings come from another encoder, and the last test cuts one long
 * string at each length and flips its bits.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "barcode/DataBar/ExpandedBits.h"

namespace barcode::databar {
namespace {

// A bit string written as fields: "0110" adds those bits, field(value, width) a number.
struct TBits {
    std::vector<bool> FBits;
    // Bit 0 of a built string is the linkage flag, so no size field can start there and 0 is free
    // to mean none.
    size_t FSizeField = 0; // where the variable-length symbol field is, 0 for none

    // The two bits that tell the symbol's size, filled in by padded() once the length is known.
    TBits& sizeField() {
        // Taken before the two placeholder bits go in, so it points at the first of them. Tests
        // that want a size field of their own write it with bits(), and padded() then leaves it
        // alone.
        FSizeField = FBits.size();
        return bits("00");
    }

    // Other characters are skipped, so spaces can set fields apart: "0 0100" gives five bits.
    TBits& bits(const char* text) {
        for (const char* c = text; *c; ++c)
            if (*c == '0' || *c == '1') FBits.push_back(*c == '1');
        return *this;
    }
    // Highest bit first: field(5, 4) adds 0101. Bits above the width are dropped silently, so a
    // value has to fit. 10 bits reach 1023, which lets the refusal tests write groups over 999.
    TBits& field(int value, int width) {
        for (int i = width - 1; i >= 0; --i) FBits.push_back((value >> i & 1) != 0);
        return *this;
    }
    // After padded() this lengthens the string without updating the size field. The count must not
    // be negative, as the cast would make it huge.
    TBits& zeros(int count) {
        FBits.insert(FBits.end(), static_cast<size_t>(count), false);
        return *this;
    }
    // Two numeric characters (0-9, 10 for FNC1) in 7 bits.
    TBits& pair(int first, int second) { return field(8 + 11 * first + second, 7); }
    // The twelve digits after the first of a GTIN, in four 10-bit groups.
    TBits& gtin(int a, int b, int c, int d) { return field(a, 10).field(b, 10).field(c, 10).field(d, 10); }
    // The padding up to a whole number of 12-bit characters: 00100 repeated, after a latch out of
    // numeric mode when the data ends there.
    TBits& padded(bool numeric = true) {
        // A numeric pair is worth at least 8, so its first four bits are not 0000, and that code
        // is free for the latch. pair(1, 5) is 8 + 11 + 5 = 24, or 0011000.
        static const char kPattern[] = "00100";
        // With fewer than four bits left the latch does not fit and the pattern alone is cut to
        // size. After 76 bits, 8 are left and 0000 0010 follows; after 57 bits, 3 are left and
        // only 001 follows. Data ending in another mode passes false, since 000 there latches to
        // numeric.
        if (numeric && FBits.size() % 12 != 0 && 12 - FBits.size() % 12 >= 4) bits("0000");
        for (size_t i = 0; FBits.size() % 12 != 0; ++i) FBits.push_back(kPattern[i % 5] == '1');
        // This has to follow the padding, since both bits depend on the final length. 48 bits are
        // 4 characters, 5 with the check character: odd and not over 14, so 10. 168 bits make 15,
        // so 11.
        if (FSizeField != 0) {
            const size_t characters = FBits.size() / 12 + 1; // with the check character
            FBits[FSizeField] = characters % 2 == 1;
            FBits[FSizeField + 1] = characters > 14;
        }
        return *this;
    }
};

// Kept apart from the text around it because a hex escape takes in the hex digits that follow: 21
// written straight after \x1D in one literal would become part of the escape.
const std::string GS = "\x1D";

struct TCase {
    const char* name;
    std::vector<bool> bits;
    std::optional<std::string> text;
};

void expectCases(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
        // Names the row in a failure message. EXPECT_EQ does not stop the loop, so the rows after
        // a failed one still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeExpandedBits(c.bits), c.text);
    }
}

// GTIN groups get their leading zeros back, so 12 reads as 012. The check digit is not in the
// bits: the digits of 9889876543210, weighted 3 and 1 in turn, sum to 144, so it is 6. The weight
// and price methods carry no first digit either and take 9.
TEST(ExpandedBits, CompressedMethodsGiveTheirFixedFields) {
    // In 0111xyz the last bit picks 310x or 320x, and xy picks 11, 13, 15 or 17 for the date. The
    // weight 301234 splits into 3 decimals and 001234. The date 24 * 384 + 11 * 32 + 31 = 9599
    // divides back into 24, 11 and 31. The highest date is 99 * 384 + 383 = 38399, so 38400 can
    // mean that there is none.
    expectCases({
        // Method 1: the first digit in 4 bits, the check digit computed, then general data.
        {"01 alone", TBits().bits("0 1").sizeField().field(9, 4).gtin(889, 876, 543, 210).padded().FBits,
         "0198898765432106"},
        {"01 then numeric pairs",
         TBits()
             .bits("0 1")
             .sizeField()
             .field(0, 4)
             .gtin(12, 345, 678, 901)
             .pair(1, 5)
             .pair(9, 9)
             .pair(1, 2)
             .pair(3, 1)
             .padded()
             .FBits,
         "0100123456789012"
         "15991231"},
        // 0100: kilograms in 15 bits, first digit 9.
        {"0100 3103", TBits().bits("0 0100").gtin(12, 345, 678, 901).field(1750, 15).FBits,
         "0190123456789015"
         "3103001750"},
        // 0101: pounds, 3202 below 10000, else 3203 of the value less 10000.
        {"0101 3202", TBits().bits("0 0101").gtin(12, 345, 678, 901).field(9999, 15).FBits,
         "0190123456789015"
         "3202009999"},
        {"0101 3203", TBits().bits("0 0101").gtin(12, 345, 678, 901).field(10000, 15).FBits,
         "0190123456789015"
         "3203000000"},
        {"0101 3203 top", TBits().bits("0 0101").gtin(12, 345, 678, 901).field(32767, 15).FBits,
         "0190123456789015"
         "3203022767"},
        // 0111xyz: weight with its decimals in the top digit, date YY*384+(MM-1)*32+DD.
        {"0111000 3103 11",
         TBits()
             .bits("0 0111000")
             .gtin(12, 345, 678, 901)
             .field(301234, 20)
             .field(24 * 384 + 11 * 32 + 31, 16)
             .padded()
             .FBits,
         "0190123456789015"
         "3103001234"
         "11241231"},
        {"0111011 3209 13",
         TBits()
             .bits("0 0111011")
             .gtin(12, 345, 678, 901)
             .field(999999, 20)
             .field(0 * 384 + 0 * 32 + 1, 16)
             .padded()
             .FBits,
         "0190123456789015"
         "3209099999"
         "13000101"},
        {"0111100 15 day zero",
         TBits().bits("0 0111100").gtin(12, 345, 678, 901).field(5, 20).field(99 * 384 + 1 * 32 + 0, 16).padded().FBits,
         "0190123456789015"
         "3100000005"
         "15990200"},
        {"0111111 no date",
         TBits().bits("0 0111111").gtin(12, 345, 678, 901).field(200500, 20).field(38400, 16).padded().FBits,
         "0190123456789015"
         "3202000500"},
        {"0111110 17", TBits().bits("0 0111110").gtin(12, 345, 678, 901).field(0, 20).field(38399, 16).padded().FBits,
         "0190123456789015"
         "3100000000"
         "17991231"},
        // 01100: 392x with the price as general data; 01101: 393x and a 3-digit currency.
        {"01100 392x",
         TBits()
             .bits("0 01100")
             .sizeField()
             .gtin(12, 345, 678, 901)
             .field(2, 2)
             .pair(1, 2)
             .pair(3, 4)
             .field(5 + 1, 4)
             .FBits,
         "0190123456789015"
         "3922"
         "12345"},
        {"01101 393x then another field",
         TBits()
             .bits("0 01101")
             .sizeField()
             .gtin(12, 345, 678, 901)
             .field(1, 2)
             .field(978, 10)
             .pair(1, 0)
             .pair(10, 1)
             .pair(0, 1)
             .padded()
             .FBits,
         "0190123456789015"
         "3931"
         "978"
         "10" +
             GS +
             "10"
             "1"},
        {"01101 currency below 100",
         TBits()
             .bits("0 01101")
             .sizeField()
             .gtin(12, 345, 678, 901)
             .field(0, 2)
             .field(36, 10)
             .pair(9, 9)
             .padded()
             .FBits,
         "0190123456789015"
         "3930"
         "036"
         "99"},
    });
}

// An FNC1 brings the other two modes back to numeric. Alphanumeric digits are the digit plus 5 in
// five bits, so 12 is 7 and 15 is left for FNC1; letters begin at 32, so their leading 1 tells
// them from digits. In ISO/IEC 646 mode A is 64 and a is 90, which makes 100 a k.
TEST(ExpandedBits, GeneralDataLatchesBetweenNumericAlphanumericAndIso646) {
    // 00 then the variable-length symbol field, then general data from numeric mode.
    const auto general = [] { return TBits().bits("1 00").sizeField(); }; // a set linkage flag changes nothing
    // A last single digit is stored plus 1 in four bits, because 0000 is the latch: 7 is written
    // as 8. Rows without padded() keep 00 as their size field and must decode even though 23 or 27
    // bits are no whole number of characters.
    expectCases({
        {"numeric with FNC1 in either place",
         general().pair(1, 0).pair(1, 2).pair(3, 10).pair(2, 1).pair(10, 1).pair(2, 3).padded().FBits,
         "10123" + GS + "21" + GS + "123"},
        {"final odd digit in 4 bits when under 7 remain",
         general().pair(1, 0).pair(4, 2).field(7 + 1, 4).FBits /* 5 + 14 + 4 = 23 bits */, "10427"},
        {"final digit paired with FNC1 leaves no separator", general().pair(1, 0).pair(4, 2).pair(7, 10).padded().FBits,
         "10427"},
        // Numeric -> alphanumeric with 0000; alphanumeric digits 5..14, letters 32.., punctuation 58..62.
        {"alphanumeric",
         general()
             .pair(2, 1)
             .bits("0000")
             .field(32, 6)
             .field(57, 6)
             .field(5 + 7, 5)
             .field(58, 6)
             .field(59, 6)
             .field(60, 6)
             .field(61, 6)
             .field(62, 6)
             .padded(false)
             .FBits,
         "21AZ7*,-./"},
        {"alphanumeric FNC1 returns to numeric",
         general().pair(2, 1).bits("0000").field(33, 6).field(15, 5).pair(9, 1).pair(2, 3).padded().FBits,
         "21B" + GS + "9123"},
        {"alphanumeric numeric latch 000",
         general().pair(2, 1).bits("0000").field(34, 6).bits("000").pair(4, 5).padded().FBits, "21C45"},
        // Alphanumeric -> ISO/IEC 646 with 00100; letters in 7 bits, punctuation in 8 bits.
        {"iso 646",
         general()
             .pair(2, 1)
             .bits("0000 00100")
             .field(64, 7)
             .field(89, 7)
             .field(90, 7)
             .field(115, 7)
             .field(232, 8)
             .field(244, 8)
             .field(251, 8)
             .field(252, 8)
             .field(5, 5)
             .padded(false)
             .FBits,
         "21AZaz!/_ 0"},
        {"iso 646 latches back to alphanumeric with 00100",
         general().pair(2, 1).bits("0000 00100").field(100, 7).bits("00100").field(35, 6).padded(false).FBits, "21kD"},
        {"iso 646 FNC1 and numeric latch",
         general()
             .pair(2, 1)
             .bits("0000 00100")
             .field(100, 7)
             .field(15, 5)
             .pair(1, 0)
             .bits("0000 00100")
             .field(65, 7)
             .bits("000")
             .pair(1, 1)
             .padded()
             .FBits,
         "21k" + GS + "10B11"},
        {"padding cut after four bits", general().pair(1, 0).pair(1, 2).bits("0000 0010").FBits, "1012"},
    });
}

// A refusal gives nullopt for the whole string, so a GTIN read before the bad field is not handed
// out. The weight 1000000 would need a decimals digit of 10; its row carries 38400, a valid date
// field, so the weight alone is out of range.
TEST(ExpandedBits, RefusesMalformedStrings) {
    // Takes and returns the builder by value, so the caller goes on with a copy and not with a
    // reference to the parameter.
    const auto gtin = [](TBits bits) { return bits.gtin(12, 345, 678, 901); };
    // Method 0100 takes exactly 1 + 4 + 40 + 15 = 60 bits, so 12 more are refused even as zeros.
    // The last row has 12 bits and 241 zeros, 253 in all, one more than 21 characters hold.
    expectCases({
        {"empty", {}, std::nullopt},
        {"linkage flag only", TBits().bits("0").FBits, std::nullopt},
        {"method 1 cut inside the GTIN", TBits().bits("0 1 00 1001").field(12, 10).FBits, std::nullopt},
        {"first digit over 9", TBits().bits("0 1").sizeField().field(10, 4).gtin(0, 0, 0, 0).FBits, std::nullopt},
        {"GTIN group over 999", TBits().bits("0 1").sizeField().field(1, 4).gtin(0, 1000, 0, 0).FBits, std::nullopt},
        {"0100 cut in the weight", gtin(TBits().bits("0 0100")).field(1, 10).FBits, std::nullopt},
        {"0100 with a whole unused character", gtin(TBits().bits("0 0100")).field(1, 15).field(0, 12).FBits,
         std::nullopt},
        {"0111 weight decimals over 9", gtin(TBits().bits("0 0111000")).field(1000000, 20).field(38400, 16).FBits,
         std::nullopt},
        {"0111 date past 38400", gtin(TBits().bits("0 0111000")).field(1, 20).field(38401, 16).FBits, std::nullopt},
        {"0111 cut in the date", gtin(TBits().bits("0 0111000")).field(1, 20).field(1, 10).FBits, std::nullopt},
        {"393x currency over 999",
         gtin(TBits().bits("0 01101").sizeField()).field(0, 2).field(1000, 10).pair(1, 1).FBits, std::nullopt},
        {"general data with nothing in it", TBits().bits("0 00").sizeField().bits("0000 00100 00").FBits, std::nullopt},
        {"general data starting with FNC1", TBits().bits("0 00").sizeField().pair(10, 1).pair(1, 1).padded().FBits,
         std::nullopt},
        {"numeric final 4 bits over 10", TBits().bits("0 00").sizeField().pair(1, 0).field(11, 4).FBits, std::nullopt},
        {"alphanumeric value 63", TBits().bits("0 00").sizeField().pair(2, 1).bits("0000").field(63, 6).padded().FBits,
         std::nullopt},
        {"alphanumeric letter cut short", TBits().bits("0 00").sizeField().pair(2, 1).bits("0000 10000").FBits,
         std::nullopt},
        {"iso 646 value 253",
         TBits().bits("0 00").sizeField().pair(2, 1).bits("0000 00100").field(253, 8).padded().FBits, std::nullopt},
        {"iso 646 letter cut short", TBits().bits("0 00").sizeField().pair(2, 1).bits("0000 00100 100000").FBits,
         std::nullopt},
        {"longer than 21 characters", TBits().bits("0 00").sizeField().pair(1, 1).padded().zeros(12 * 20 + 1).FBits,
         std::nullopt},
    });
}

TEST(ExpandedBits, ReadsTheDataOfSymbolsMadeByAnotherEncoder) {
    // The data characters of symbols that zint made, in order, 12 bits each.
    const auto bitsOf = [](const char* text) { return TBits().bits(text).FBits; };
    // The mixed modes row, traced: flag 0, method 00, size 10, then 0010011 = 19 for the pair 1
    // and 0, 0000 to alphanumeric, 00100 to ISO/IEC 646, 1011010 = 90 for a, 1000001 = 65 for B,
    // 00110 = 6 for 1 and 1011100 = 92 for c. One padding bit remains.
    expectCases({
        {"0111101", bitsOf("001111011101111001110110110010000111110011010010001100111101011110011001010111111111"),
         "0198898765432106"
         "3202012345"
         "15991231"},
        {"0100", bitsOf("001001101111001110110110010000111110011010010111111111111111"),
         "0198898765432106"
         "3103032767"},
        {"0101", bitsOf("001011101111001110110110010000111110011010010101011101001001"),
         "0198898765432106"
         "3203012345"},
        {"01100",
         bitsOf("001100001101111001110110110010000111110011010010100010101010110110010010010011000010000010000110001000"
                "100001"),
         "0198898765432106"
         "392212345" +
             GS + "10ABC"},
        {"01101",
         bitsOf("001101101101111001110110110010000111110011010010000000100100001010101100110011111000000100111000111100"
                "101110011001000010"),
         "0198898765432106"
         "3930036123" +
             GS + "21xyz"},
        {"1 with ISO/IEC 646 data",
         bitsOf("011000010011101010100011011111011110100001111011001111100000010010110101011011101110011110010100001110"
                "001001000101111101001100000110000111000100"),
         "0112345678901231"
         "21abc-DEF/ghi"},
        {"punctuation",
         bitsOf("000111101011000000100101101011101000111010011110101011101011111011001110110111101110111011111111000011"
                "110001111100101111001111110100111101011111011011110111111110001111100111111010111110110010"),
         "90a!\"%&'()*+,-./:;<=>?_"},
        {"FNC1 after each variable field", bitsOf("000000010011001110100111110101000010000001100111101011010100"),
         "101" + GS + "212" + GS + "223" + GS + "904"},
        {"16 characters",
         bitsOf("000011101011000010000010000110001010001110010010010110011010011110100010100110101010101110110010110110"
                "111010111111000011000111001011001111010011010111011011011111100011100100100001"),
         "90ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"mixed modes", bitsOf("000100010011000000100101101010000010011010111000"), "10aB1c"},
        {"fixed-length AI then another",
         bitsOf("000001010101000101101000100001001000100100101010101001111011100000010111011100100001"),
         "70032401011230" + GS + "10X"},
    });
}

TEST(ExpandedBits, RefusesASizeFieldThatDisagreesWithTheLength) {
    // 4 data characters and the check character: odd, not over 14, so 10 only.
    const auto method1 = [](const char* field) {
        // The size field goes in through bits(), so nothing corrects it, and the 48 bits already
        // fill whole characters.
        return TBits().bits("0 1").bits(field).field(9, 4).gtin(889, 876, 543, 210).FBits;
    };
    // The general rows have 12 bits and 13 characters of zeros, 14 in all and 15 with the check
    // character. The 392x row pads 57 bits to 60, which makes 6 characters: even, so 10 is
    // refused.
    expectCases({
        {"10", method1("10"), "0198898765432106"},
        {"00", method1("00"), std::nullopt},
        {"11", method1("11"), std::nullopt},
        {"01", method1("01"), std::nullopt},
        // 15 characters: odd and over 14.
        {"general 11", TBits().bits("0 00 11").pair(9, 0).padded().zeros(12 * 13).FBits, "90"},
        {"general 10", TBits().bits("0 00 10").pair(9, 0).padded().zeros(12 * 13).FBits, std::nullopt},
        {"392x 10 with 6 characters", TBits().bits("0 01100 10").gtin(1, 2, 3, 4).field(0, 2).pair(1, 2).padded().FBits,
         std::nullopt},
    });
}

TEST(ExpandedBits, EveryCutOfAStringStaysInsideIt) {
    // Each prefix and each single flipped bit of a string that uses every mode decodes or refuses
    // without reading past its end (the sanitizer build would catch it) and never grows the text
    // beyond two characters a bit.
    const std::vector<bool> full = TBits()
                                       .bits("0 1")
                                       .sizeField()
                                       .field(3, 4)
                                       .gtin(1, 2, 3, 4)
                                       .pair(2, 1)
                                       .pair(10, 2)
                                       .bits("0000")
                                       .field(40, 6)
                                       .bits("00100")
                                       .field(100, 7)
                                       .field(240, 8)
                                       .padded(false)
                                       .FBits;
    ASSERT_EQ(decodeExpandedBits(full), "0130010020030049"
                                        "21" +
                                            GS + "2Ik+");
    // Runs from the empty string to the full 96 bits, which gives 97 prefixes and 96 * 97 / 2 =
    // 4656 single flips.
    for (size_t size = 0; size <= full.size(); ++size) {
        std::vector<bool> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        const auto text = decodeExpandedBits(cut);
        if (text) {
            EXPECT_LE(text->size(), 2 * size);
        }
        for (size_t i = 0; i < cut.size(); ++i) {
            // The same statement after the decode sets the bit back, so each string differs from
            // its prefix in one place only. A flip in the method or in a latch sends the decoder
            // down another path.
            cut[i] = !cut[i];
            const auto flipped = decodeExpandedBits(cut);
            if (flipped) {
                EXPECT_LE(flipped->size(), 2 * size);
            }
            cut[i] = !cut[i];
        }
    }
}

} // namespace
} // namespace barcode::databar
