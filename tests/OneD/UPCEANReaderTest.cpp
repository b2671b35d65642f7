/*
 * Checks the EAN-13, EAN-8, UPC-A and UPC-E readers, their add-on support and their lookup helpers
 * on rows built in memory. A test usually composes a symbol module by module, adds a trailing
 * light zone, turns it into bits and calls `decodeRow`, which returns null when the row is
 * rejected. Accepted rows are checked for text, format, points and metadata. Most rejection cases
 * change one property of a readable symbol, and several are paired with a barely acceptable
 * neighbour, so the exact limit is visible. A closing test feeds random rows to the readers and
 * checks that the rare answers are well formed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OneDRowBuilder.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/EANManufacturerOrgSupport.h"
#include "barcode/OneD/UPCAReader.h"
#include "barcode/OneD/UPCEANExtensionSupport.h"
#include "barcode/OneD/UPCEReader.h"

namespace barcode {
namespace {

using test::TModuleRow;

std::string withCheck(const std::string& digits) { return digits + test::upceanCheckDigit(digits); }

// A result with no metadata at all and one that merely lacks the key both give null, so callers
// compare with null before they dereference.
const std::string* metadataText(const TReadResult& result, TResultMetadataType key) {
    return result.resultMetaData() != nullptr ? result.resultMetaData()->getString(key) : nullptr;
}

TEST(UPCEANReader, CheckDigitRule) {
    // The digits before the check digit are weighted 3, 1, 3, 1 from the right. For 400638133393
    // that is 3 * 23 + 20 = 89, and 1 more reaches a multiple of ten, so the last digit must be 1.
    // Empty text and text with a non-digit are refused, not treated as a zero sum.
    EXPECT_TRUE(TUPCEANReader::checkDigitValid("4006381333931"));
    EXPECT_FALSE(TUPCEANReader::checkDigitValid("4006381333932"));
    EXPECT_TRUE(TUPCEANReader::checkDigitValid("96385074"));
    EXPECT_FALSE(TUPCEANReader::checkDigitValid(""));
    EXPECT_FALSE(TUPCEANReader::checkDigitValid("40063813339a1"));
}

TEST(EAN13Reader, EveryLeadingDigitFromLeftHandParities) {
    for (char lead = '0'; lead <= '9'; ++lead) {
        // The first of the 13 digits has no bars of its own; it is readable only from the odd and
        // even mix of the six left-hand digits. Going through all ten leads covers the whole
        // parity table, and the check digit has to be computed anew for each.
        const std::string digits = withCheck(std::string(1, lead) + "23456789012");
        TModuleRow modules = test::ean13Row(digits);
        // `ean13Row` ends right after the end guard, so every test adds the trailing light zone
        // itself and can vary its width.
        modules.light(10);
        TEAN13Reader reader;
        const auto result = reader.decodeRow(3, modules.toBits(2), nullptr);
        ASSERT_NE(result, nullptr) << digits;
        EXPECT_EQ(result->text(), digits);
        EXPECT_EQ(result->format(), TBarcodeFormat::EAN_13);
    }
}

TEST(EAN13Reader, RejectsUnknownParityBadCheckAndMissingQuietZones) {
    TEAN13Reader reader;
    const std::string digits = "4006381333931";
    // Parity 63 (all even) leads to no digit.
    TModuleRow unknownParity = test::ean13Row(digits, 63);
    unknownParity.light(10);
    EXPECT_EQ(reader.decodeRow(0, unknownParity.toBits(), nullptr), nullptr);

    TModuleRow badCheck = test::ean13Row("4006381333932");
    badCheck.light(10);
    EXPECT_EQ(reader.decodeRow(0, badCheck.toBits(), nullptr), nullptr);

    // Start guard two modules from the left edge: closer than its own width.
    TModuleRow nearEdge = test::ean13Row(digits, -1, 2);
    nearEdge.light(10);
    EXPECT_EQ(reader.decodeRow(0, nearEdge.toBits(), nullptr), nullptr);
    // Three modules equal the width of the 1-1-1 start guard, which is the least light space
    // accepted before it.
    TModuleRow atGuardWidth = test::ean13Row(digits, -1, 3);
    atGuardWidth.light(10);
    EXPECT_NE(reader.decodeRow(0, atGuardWidth.toBits(), nullptr), nullptr);

    // Trailing quiet zone must be as wide as the end guard and lie inside the row.
    TModuleRow shortTrailing = test::ean13Row(digits);
    // The end guard stops at module 105 and is 3 wide, so the light zone would run from 105 to
    // 108. A row of exactly 108 modules is still refused; the next case, one module longer, is
    // read.
    shortTrailing.light(3);
    EXPECT_EQ(reader.decodeRow(0, shortTrailing.toBits(), nullptr), nullptr);
    TModuleRow trailing = test::ean13Row(digits);
    trailing.light(4);
    EXPECT_NE(reader.decodeRow(0, trailing.toBits(), nullptr), nullptr);
}

TEST(EAN13Reader, PointsCountryAndCallback) {
    TModuleRow modules = test::ean13Row("4006381333931");
    modules.light(10);
    std::vector<TResultPoint> reported;
    THints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              TResultPointEventObject([&reported](const TResultPoint& p) { reported.push_back(p); }));
    TEAN13Reader reader;
    const auto result = reader.decodeRow(9, modules.toBits(), &hints);
    ASSERT_NE(result, nullptr);
    // Start guard 10..13, end guard 102..105.
    ASSERT_EQ(result->resultPoints().size(), 2u);
    // Points are the guard centres with the half dropped: (10 + 13) / 2 gives 11 and (102 + 105) /
    // 2 gives 103.
    EXPECT_EQ(result->resultPoints()[0], TResultPoint(11, 9));
    EXPECT_EQ(result->resultPoints()[1], TResultPoint(103, 9));
    // The callback sees a different pair from the result: first 102, where the last digit stops
    // and the end guard begins, then the centre of the end guard.
    EXPECT_EQ(reported, (std::vector<TResultPoint>{TResultPoint(102, 9), TResultPoint(103, 9)}));
    const std::string* country = metadataText(*result, TResultMetadataType::POSSIBLE_COUNTRY);
    ASSERT_NE(country, nullptr);
    // The country comes from the leading digits, here 400.
    EXPECT_EQ(*country, "DE");
}

TModuleRow ean13WithAddOn(const std::string& addOn, int parity) {
    TModuleRow modules = test::ean13Row("4006381333931");
    // The default gap of 9 light modules also serves as the quiet zone behind the main symbol,
    // which ends at module 105. The add-on guard therefore starts at 114.
    test::appendAddOn(modules, addOn, parity);
    modules.light(10);
    return modules;
}

TEST(EAN13Reader, AddOnMetadataAndAllowedLengths) {
    struct Case {
        std::string addOn;
        int parity;
        TResultMetadataType key;
        std::string value;
    };
    // The parity of a two-digit add-on encodes its value mod 4, and that of a five-digit one
    // encodes a weighted digit sum. For 51234 the sum is 3 * (5 + 2 + 4) + 9 * (1 + 3) = 69, so
    // entry 9 of the parity table is used. Each length fills its own metadata key besides the raw
    // extension text.
    for (const Case& c : std::vector<Case>{
             {"12", 0, TResultMetadataType::ISSUE_NUMBER, "12"}, // 12 mod 4 = 0: both odd
             {"07", 3, TResultMetadataType::ISSUE_NUMBER, "07"}, // 7 mod 4 = 3: both even
             {"51234", test::fiveDigitAddOnParity("51234"), TResultMetadataType::SUGGESTED_PRICE, "$12.34"},
             {"90000", test::fiveDigitAddOnParity("90000"), TResultMetadataType::SUGGESTED_PRICE, ""},
         }) {
        const TBitArray row = ean13WithAddOn(c.addOn, c.parity).toBits();
        TEAN13Reader reader;
        const auto result = reader.decodeRow(4, row, nullptr);
        ASSERT_NE(result, nullptr) << c.addOn;
        EXPECT_EQ(result->text(), "4006381333931");
        const std::string* extension = metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION);
        ASSERT_NE(extension, nullptr);
        EXPECT_EQ(*extension, c.addOn);
        const std::string* value = metadataText(*result, c.key);
        // For 90000 the price entry exists but is an empty string, so presence and value are
        // checked separately.
        ASSERT_NE(value, nullptr) << c.addOn;
        EXPECT_EQ(*value, c.value);
        EXPECT_EQ(result->resultPoints().size(), 4u);

        const int length = static_cast<int>(c.addOn.size());
        THints allowed, other;
        allowed.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector<int>{1, length});
        // 7 - length swaps 2 and 5, which gives the add-on length that is not in this symbol. A
        // mismatch rejects the whole row, main symbol included, instead of just dropping the
        // add-on.
        other.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector<int>{7 - length});
        EXPECT_NE(reader.decodeRow(4, row, &allowed), nullptr);
        EXPECT_EQ(reader.decodeRow(4, row, &other), nullptr);
    }

    // Without an add-on the list is not consulted.
    TModuleRow plain = test::ean13Row("4006381333931");
    plain.light(10);
    THints onlyFive;
    onlyFive.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector<int>{5});
    TEAN13Reader reader;
    const auto result = reader.decodeRow(0, plain.toBits(), &onlyFive);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION), nullptr);
}

TEST(EAN13Reader, InvalidAddOnLeavesMainSymbol) {
    // "12" with the second digit even claims value mod 4 = 1; a five-digit add-on with a wrong parity.
    for (const auto& [addOn, parity] : std::vector<std::pair<std::string, int>>{{"12", 1}, {"51234", 0}}) {
        TEAN13Reader reader;
        const auto result = reader.decodeRow(0, ean13WithAddOn(addOn, parity).toBits(), nullptr);
        ASSERT_NE(result, nullptr) << addOn;
        EXPECT_EQ(metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION), nullptr);
        EXPECT_EQ(result->resultPoints().size(), 2u);
    }
}

TEST(UPCEANExtension, FiveDigitsPreferredOverTheirFirstTwo) {
    // 12008 has parity 00110: its first two digits alone are also a valid two-digit add-on "12".
    const std::string digits = "12008";
    // Digits 1, 0 and 8 add up to 9 and digits 2 and 0 to 2, so 3 * 9 + 9 * 2 = 45 selects entry
    // 5, which is 6. Its two leading bits are zero, and both digits odd is just what 12 needs, as
    // 12 mod 4 is 0. Other digits would not give this ambiguity.
    ASSERT_EQ(test::fiveDigitAddOnParity(digits), 6);
    TModuleRow modules;
    modules.light(5);
    // The gap is 0 because the five light modules added above already separate the guard from the
    // row's start.
    test::appendAddOn(modules, digits, test::fiveDigitAddOnParity(digits), 0);
    modules.light(5);
    TUPCEANExtensionSupport support;
    const auto result = support.decodeRow(2, modules.toBits(), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), digits);
    EXPECT_EQ(result->format(), TBarcodeFormat::UPCEAN_EXTENSION);
    // Guard 5..9 (centre 7); five digits of 7 modules and four separators of 2 end at 9 + 43.
    EXPECT_EQ(result->resultPoints(), (std::vector<TResultPoint>{TResultPoint(7, 2), TResultPoint(52, 2)}));

    TUPCEANExtension2Support twoDigits;
    // The two-digit decoder takes the guard range directly and accepts the first two digits
    // although more bars follow. It cannot tell that it has read only a part, so the five-digit
    // form has to be tried first.
    const auto shortReading = twoDigits.decodeRow(2, modules.toBits(), TGuardRange{5, 9});
    ASSERT_NE(shortReading, nullptr);
    EXPECT_EQ(shortReading->text(), "12");
}

TEST(UPCEANExtension, PriceText) {
    // The first digit selects the currency mark and the other four are the amount in hundredths: 5
    // and 1234 give $12.34. A leading 9 gives no mark, as in 91005, but 90000, 99991 and 99990 are
    // matched as whole codes before that rule; otherwise 99991 would read 99.91. Hundredths keep
    // two digits, so 30001 is 0.01.
    for (const auto& [digits, price] : std::vector<std::pair<std::string, std::string>>{{"51234", "$12.34"},
                                                                                        {"00599", "?5.99"},
                                                                                        {"91005", "10.05"},
                                                                                        {"90000", ""},
                                                                                        {"99991", "0.00"},
                                                                                        {"99990", "Used"},
                                                                                        {"30001", "0.01"},
                                                                                        {"59999", "$99.99"}}) {
        EXPECT_EQ(TUPCEANExtension5Support::formatPrice(digits), price) << digits;
    }
}

TEST(EANManufacturerOrgSupport, CountryAtRangeEdges) {
    const TEANManufacturerOrgSupport support;
    // Only the first three digits count, so 0192 is looked up as 019. Neighbours such as 139 and
    // 140, or 380 and 381, stand on both sides of a range's end and show that the upper bound is
    // inclusive. Prefixes in no range, codes shorter than three digits and codes with letters all
    // give an empty string.
    for (const auto& [code, country] : std::vector<std::pair<std::string, std::string>>{{"4006381333931", "DE"},
                                                                                        {"0012345678905", "US/CA"},
                                                                                        {"0192", "US/CA"},
                                                                                        {"020", ""},
                                                                                        {"030", "US"},
                                                                                        {"139", "US/CA"},
                                                                                        {"140", ""},
                                                                                        {"380", "BG"},
                                                                                        {"381", ""},
                                                                                        {"440", "DE"},
                                                                                        {"441", ""},
                                                                                        {"958", "MO"},
                                                                                        {"959", ""},
                                                                                        {"999", ""},
                                                                                        {"476", "AZ"},
                                                                                        {"945", "AZ"},
                                                                                        {"12", ""},
                                                                                        {"ab3", ""}}) {
        EXPECT_EQ(support.lookupCountryIdentifier(code), country) << code;
    }
}

TEST(UPCEReader, ExpansionForEachLastDigitRule) {
    // The first and last characters are the number system and the check digit; the sixth of the
    // six digits between them says where the zeros go. With 0 to 2 it moves behind the first two
    // digits, followed by four zeros: 123450 becomes 12 0 0000 345. With 3 the zeros follow three
    // digits, 123 00000 45, and with 4 four digits, 1234 00000 5. From 5 up the digit stays at the
    // end: 12345 0000 6. Text of the wrong length gives an empty string.
    for (const auto& [upce, upca] : std::vector<std::pair<std::string, std::string>>{{"01234505", "012000003455"},
                                                                                     {"01234515", "012100003455"},
                                                                                     {"01234525", "012200003455"},
                                                                                     {"01234535", "012300000455"},
                                                                                     {"01234545", "012340000055"},
                                                                                     {"01234565", "012345000065"},
                                                                                     {"11234595", "112345000095"},
                                                                                     {"0123456", ""}}) {
        EXPECT_EQ(TUPCEReader::convertUPCEtoUPCA(upce), upca) << upce;
    }
}

TEST(UPCEReader, NumberSystemAndCheckDigitFromParity) {
    struct Case {
        std::string six;
        int parity;
        std::string text;
    };
    // The six digits are drawn as bars, while the number system and check digit exist only as the
    // parity set. 38 is 100110 in binary, which means system 0 and check 5. The check is made on
    // the expanded number: 634560 in system 0 weighs 50 and fits check 0, but in system 1 it
    // weighs 53 and would need 7.
    for (const Case& c : std::vector<Case>{
             {"123456", 38, "01234565"}, // number system 0, check 5
             {"634560", 56, "06345600"}, // number system 0, check 0
             {"634560", 7, ""},          // number system 1 with check 0 fails the check
             {"234561", 7, "12345610"},  // number system 1, check 0
             {"123456", 63, ""},         // all even: no number system
         }) {
        TModuleRow modules = test::upceRow(c.six, c.parity);
        modules.light(10);
        TUPCEReader reader;
        const auto result = reader.decodeRow(0, modules.toBits(3), nullptr);
        // An empty expected text marks a case that must be rejected.
        if (c.text.empty()) {
            EXPECT_EQ(result, nullptr) << c.six << " " << c.parity;
            continue;
        }
        ASSERT_NE(result, nullptr) << c.six << " " << c.parity;
        EXPECT_EQ(result->text(), c.text);
        EXPECT_EQ(result->format(), TBarcodeFormat::UPC_E);
        EXPECT_EQ(metadataText(*result, TResultMetadataType::POSSIBLE_COUNTRY), nullptr);
    }
}

TEST(UPCEReader, QuietZoneAsWideAsTheSixModuleGuard) {
    TUPCEReader reader;
    TModuleRow tooShort = test::upceRow("123456", 38);
    // The bars after the light zone end it inside the row, so its width alone decides and not the
    // distance to the row's end. The end guard is six modules wide, so five light modules are too
    // few and six are enough.
    tooShort.light(5).dark(2).light(3);
    EXPECT_EQ(reader.decodeRow(0, tooShort.toBits(), nullptr), nullptr);
    TModuleRow enough = test::upceRow("123456", 38);
    enough.light(6).dark(2).light(3);
    EXPECT_NE(reader.decodeRow(0, enough.toBits(), nullptr), nullptr);
}

TEST(EAN8Reader, DigitsAndGuards) {
    TEAN8Reader reader;
    TModuleRow modules = test::ean8Row("96385074");
    modules.light(10);
    const auto result = reader.decodeRow(0, modules.toBits(2), nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "96385074");
    EXPECT_EQ(result->format(), TBarcodeFormat::EAN_8);
    EXPECT_EQ(metadataText(*result, TResultMetadataType::POSSIBLE_COUNTRY), nullptr);

    // Without the centre guard the two halves touch and all eight digits are still drawn, so what
    // fails here is the guard search and not a missing digit.
    TModuleRow noCentre = test::ean8Row("96385074", false);
    noCentre.light(10);
    EXPECT_EQ(reader.decodeRow(0, noCentre.toBits(2), nullptr), nullptr);
    TModuleRow badCheck = test::ean8Row("96385075");
    badCheck.light(10);
    EXPECT_EQ(reader.decodeRow(0, badCheck.toBits(2), nullptr), nullptr);
}

TEST(UPCAReader, RewritesLeadingZeroOnly) {
    // UPC-A is read as EAN-13 with a leading zero, so the row is drawn with 13 digits. The reader
    // strips the zero and changes the format; the add-on shows that the rest of the result is
    // carried over.
    TModuleRow leadZero = test::ean13Row("0012345678905");
    test::appendAddOn(leadZero, "12", 0);
    leadZero.light(10);
    TUPCAReader upca;
    const auto result = upca.decodeRow(1, leadZero.toBits(), nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "012345678905");
    EXPECT_EQ(result->format(), TBarcodeFormat::UPC_A);
    // Metadata found on the 13-digit reading stays.
    ASSERT_NE(metadataText(*result, TResultMetadataType::POSSIBLE_COUNTRY), nullptr);
    EXPECT_EQ(*metadataText(*result, TResultMetadataType::POSSIBLE_COUNTRY), "US/CA");
    ASSERT_NE(metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION), nullptr);
    EXPECT_EQ(*metadataText(*result, TResultMetadataType::UPC_EAN_EXTENSION), "12");

    TEAN13Reader ean13;
    // The same bits keep all 13 digits in the plain EAN-13 reader: the shorter form is a choice of
    // the reader, not a property of the bars.
    const auto asEan13 = ean13.decodeRow(1, leadZero.toBits(), nullptr);
    ASSERT_NE(asEan13, nullptr);
    EXPECT_EQ(asEan13->text(), "0012345678905");
    EXPECT_EQ(asEan13->format(), TBarcodeFormat::EAN_13);

    TModuleRow leadFour = test::ean13Row("4006381333931");
    leadFour.light(10);
    // A leading digit other than 0 has no 12-digit form. The UPC-A reader then passes the EAN-13
    // result on unchanged instead of failing, so callers must look at the format.
    const auto other = upca.decodeRow(1, leadFour.toBits(), nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(), "4006381333931");
    EXPECT_EQ(other->format(), TBarcodeFormat::EAN_13);
}

} // namespace
} // namespace barcode

namespace barcode {
namespace {

// Rows of random runs one to four pixels wide, cut at random lengths: whatever a reader answers
// must be a well-formed reading of its own symbology.
TEST(OneDRandomRows, AnswersAreWellFormed) {
    uint32_t state = 2024;
    const auto next = [&state](uint32_t bound) {
        // Unsigned arithmetic wraps at 32 bits, which gives the same sequence on every run and
        // platform. The low eight bits are dropped because they repeat after a short cycle in a
        // generator of this kind.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    TCode128Reader code128;
    TEAN13Reader ean13;
    TEAN8Reader ean8;
    TUPCAReader upca;
    TUPCEReader upce;
    int answers = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        TModuleRow modules;
        const int length = 1 + static_cast<int>(next(300));
        bool dark = next(2) == 0;
        while (modules.size() < length) {
            (dark ? modules.dark(1 + static_cast<int>(next(4))) : modules.light(1 + static_cast<int>(next(4))));
            dark = !dark;
        }
        // The last run usually overshoots the chosen length. Cutting it there lets rows end in the
        // middle of a run, light or dark.
        modules.modules.resize(static_cast<size_t>(length));
        const TBitArray row = modules.toBits();
        if (auto result = code128.decodeRow(trial, row, nullptr)) {
            ++answers;
            EXPECT_EQ(result->format(), TBarcodeFormat::CODE_128);
            EXPECT_GE(result->rawBytes().size(), 3u);
        }
        for (TUPCEANReader* reader : std::vector<TUPCEANReader*>{&ean13, &ean8, &upca, &upce}) {
            if (auto result = reader->decodeRow(trial, row, nullptr)) {
                ++answers;
                const std::string& text = result->text();
                // A UPC-E check digit belongs to the expanded 12-digit number, so the short text
                // is expanded first. The other texts are checked as they are, and the UPC-A reader
                // may return 12 or 13 digits because the weights count from the right.
                EXPECT_TRUE(reader == &upce ? TUPCEANReader::checkDigitValid(TUPCEReader::convertUPCEtoUPCA(text))
                                            : TUPCEANReader::checkDigitValid(text))
                    << text;
            }
        }
    }
    // The limit covers 15000 calls, five readers on 3000 rows. One row can count twice, as the
    // EAN-13 and UPC-A readers accept the same bars.
    EXPECT_LT(answers, 30);
}

} // namespace
} // namespace barcode
