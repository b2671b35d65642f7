// GS1 content: element strings split into fields and checked, and GS1 symbols read through the
// public entry point with their fields filled in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "barcode/Gs1/Gs1.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

const std::string GS = "\x1D";

struct TCase {
    std::string input;
    std::string humanReadable; // empty: no fields
    std::string error;         // a part the error must hold; empty: sound content
};

// Element strings, each split and checked: the human-readable form of its fields and its error.
TEST(Gs1, ElementStringsGiveFieldsAndErrors) {
    const TCase cases[] = {
        // Sound content: predefined lengths need no GS, variable ones end at GS or at the end.
        TCase{"0109506000134352"
              "17201225"
              "10ABC123",
              "(01)09506000134352(17)201225(10)ABC123", ""},
        TCase{"10ABC123" + GS + "0109506000134352", "(10)ABC123(01)09506000134352", ""},
        TCase{"00106141411234567897"
              "3103000250"
              "7007201201201231",
              "(00)106141411234567897(3103)000250(7007)201201201231", ""},
        TCase{"4101234567890128"
              "8018123456789012345675",
              "(410)1234567890128(8018)123456789012345675", ""},
        TCase{"253123456789001"
              "2ABC" +
                  GS + "92x-y" + GS,
              "(253)1234567890012ABC(92)x-y", ""},
        // DD = 00 is the end of the month; February 29 only in a leap year.
        TCase{"17201200", "(17)201200", ""}, TCase{"15240229", "(15)240229", ""},
        TCase{"15230229", "(15)230229", "(15) bad date"}, TCase{"7006201200", "(7006)201200", "(7006) bad date"},
        TCase{"17201332", "(17)201332", "(17) bad date"}, TCase{"11201131", "(11)201131", "(11) bad date"},
        // Check digits: the fields stay, the error names the AI.
        TCase{"0109506000134353", "(01)09506000134353", "(01) check digit is 3, not 2"},
        TCase{"00106141411234567891", "(00)106141411234567891", "(00) check digit is 1, not 7"},
        TCase{"4141234567890127", "(414)1234567890127", "(414) check digit"},
        TCase{"2531234567890013", "(253)1234567890013", "(253) check digit"},
        // Character sets and lengths of values that split.
        TCase{"01095060001343A2", "(01)095060001343A2", "(01) character 13 is not a digit"},
        TCase{"10AB C", "(10)AB C", "(10) character 3 is not allowed"},
        TCase{"7007201201201", "(7007)201201201", "(7007) bad date"},
        TCase{"8010AB-c", "(8010)AB-c", "(8010) character 4"},
        // Content that cannot be split: no fields.
        TCase{"", "", "no content"}, TCase{"010950600013435", "", "(01) value cut short: 13 of 14 characters"},
        TCase{"01095060" + GS + "00134352", "", "(01) value cut short"},
        TCase{"0109506000134352"
              "10",
              "", "(10) has no value"},
        TCase{"10ABCDEFGHIJKLMNOPQRSTU", "", "(10) value longer than 20"},
        TCase{"0109506000134352"
              "2399",
              "", "no known AI at \"2399\""},
        TCase{"3106000250", "", "no known AI"}, TCase{"10A" + GS + GS + "21B", "", "GS where an AI is expected"},
        TCase{GS + "0109506000134352", "", "GS where an AI is expected"}};
    for (const TCase& c : cases) {
        std::string shown = c.input;
        std::replace(shown.begin(), shown.end(), '\x1D', '|');
        SCOPED_TRACE(shown);
        const TGs1Content content = parseGs1(c.input);
        EXPECT_EQ(content.humanReadable(), c.humanReadable);
        EXPECT_EQ(content.elements.empty(), c.humanReadable.empty());
        if (c.error.empty())
            EXPECT_EQ(content.error, "");
        else
            EXPECT_NE(content.error.find(c.error), std::string::npos) << content.error;
    }
}

TEST(Gs1, CheckDigitAndPredefinedLengths) {
    EXPECT_EQ(gs1CheckDigit("0950600013435"), 2);
    EXPECT_EQ(gs1CheckDigit("10614141123456789"), 7);
    EXPECT_EQ(gs1CheckDigit("12A"), -1);
    for (const char* ai : {"00", "01", "11", "17", "20", "3103", "3650", "410", "417"})
        EXPECT_TRUE(gs1PredefinedLength(ai)) << ai;
    for (const char* ai : {"10", "21", "240", "30", "37", "3902", "7003", "8005", "90"})
        EXPECT_FALSE(gs1PredefinedLength(ai)) << ai;
}

std::vector<Symbol> scanFile(const std::string& name) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/" + name);
    return scan(image.view());
}

struct TPicture {
    std::string file;
    Format format;
    std::string gs1Text;
    std::string symbologyIdentifier;
};

// GS1-128, GS1 QR and GS1 Data Matrix made by zint --gs1: the fields come from the symbol's own
// FNC1, without any option, and the separators the text leaves out (Code 128) are still found.
TEST(Gs1, SymbolsStartingWithFnc1CarryTheirFields) {
    const TPicture pictures[] = {
        {"gs1/gs1_128.png", Format::Code128, "(01)09506000134352(10)ABC123(17)201225", "]C1"},
        {"oned/c128_gs1_var.png", Format::Code128, "(10)LOT42(21)SER7", "]C1"},
        {"gs1/gs1_dm.png", Format::DataMatrix, "(01)09506000134352(17)201225(10)ABC123(21)XYZ", "]d2"},
        {"gs1/gs1_qr.png", Format::QrCode, "(01)09506000134352(10)AB%12(21)Q7", "]Q3"},
    };
    for (const TPicture& picture : pictures) {
        const std::vector<Symbol> symbols = scanFile(picture.file);
        ASSERT_EQ(symbols.size(), 1u) << picture.file;
        const Symbol& symbol = symbols[0];
        EXPECT_EQ(symbol.format, picture.format) << picture.file;
        EXPECT_TRUE(symbol.gs1) << picture.file;
        EXPECT_EQ(symbol.gs1Text, picture.gs1Text) << picture.file;
        EXPECT_EQ(symbol.gs1Error, "") << picture.file;
        EXPECT_EQ(symbol.symbologyIdentifier, picture.symbologyIdentifier) << picture.file;
        ASSERT_FALSE(symbol.gs1Elements.empty()) << picture.file;
    }
    const std::vector<Symbol> dm = scanFile("gs1/gs1_dm.png");
    ASSERT_EQ(dm.size(), 1u);
    EXPECT_EQ(dm[0].gs1Elements,
              (std::vector<Gs1Element>{{"01", "09506000134352"}, {"17", "201225"}, {"10", "ABC123"}, {"21", "XYZ"}}));
}

// A GS1-128's FNC1s after the first end fields: GS in the thorough scan's text, and in the text
// the GS1 option gives; the fast scan leaves them out, as the one pass always has.
TEST(Gs1, Code128FieldsEndInGroupSeparators) {
    struct TText {
        std::string file;
        ScanMode mode;
        bool gs1;
        std::string text;
    };
    for (const TText& c : std::vector<TText>{
             {"gs1/gs1_128.png", ScanMode::Thorough, false, "010950600013435210ABC123" + GS + "17201225"},
             {"gs1/gs1_128.png", ScanMode::Thorough, true, "]C1010950600013435210ABC123" + GS + "17201225"},
             {"gs1/gs1_128.png", ScanMode::Fast, false, "010950600013435210ABC12317201225"},
             {"oned/c128_gs1_var.png", ScanMode::Thorough, false, "10LOT42" + GS + "21SER7"},
             {"oned/c128_gs1_var.png", ScanMode::Fast, false, "10LOT4221SER7"},
             {"oned/c128_setB.png", ScanMode::Thorough, false, "Hello-128 World"},
         }) {
        ScanOptions options;
        options.mode = c.mode;
        options.gs1 = c.gs1;
        const std::vector<Symbol> symbols = scan(loadImage(std::string(TEST_DATA_DIR) + "/" + c.file).view(), options);
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file << " mode " << static_cast<int>(c.mode) << " gs1 " << c.gs1;
    }
}

// A plain symbol carries no GS1 fields, and says so in its identifier.
TEST(Gs1, PlainSymbolsCarryNone) {
    for (const char* file : {"oned/c128_setB.png", "gs1/plain_dm.png"}) {
        const std::vector<Symbol> symbols = scanFile(file);
        ASSERT_EQ(symbols.size(), 1u) << file;
        EXPECT_FALSE(symbols[0].gs1) << file;
        EXPECT_EQ(symbols[0].gs1Text, "") << file;
        EXPECT_TRUE(symbols[0].gs1Elements.empty()) << file;
        EXPECT_EQ(symbols[0].gs1Error, "") << file;
    }
    EXPECT_EQ(scanFile("oned/c128_setB.png").at(0).symbologyIdentifier, "]C0");
    EXPECT_EQ(scanFile("gs1/plain_dm.png").at(0).symbologyIdentifier, "]d1");
}

} // namespace
