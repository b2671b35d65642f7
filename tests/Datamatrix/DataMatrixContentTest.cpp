// What a Data Matrix symbol carries besides its characters, read by the thorough scan from zint
// pictures: GS1 content, ECIs, structured append and reader programming. The one-pass reader of
// `readbarcode` keeps its own reading.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode/Datamatrix/DataMatrixReader.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"
#include "tests/FixtureSupport.h"

namespace barcode {
namespace {

std::string dmPath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/dm/" + name; }

TEST(DataMatrixContentTest, ThoroughScanReadsControlCodewords) {
    struct Case {
        std::string file;
        std::string text;
        std::string identifier;
        // Empty also stands for a symbol that is not GS1: the expected gs1 flag is derived from it
        // below.
        std::string gs1Text;
        std::string appended; // structured append: "index of count, id", empty when none
    };
    // The index counts from 0, so "3 of 4" is the last symbol of its set and "0 of 16" the first.
    // The id joins two codewords as three digits each: 1 and 240 give 001240.
    const std::vector<Case> cases = {
        {"dm_gs1_three_fields.png",
         "010950600013435210AB12\x1D"
         "21XY",
         "]d2", "(01)09506000134352(10)AB12(21)XY", ""},
        {"dm_gs1_structapp_id231.png", "010950600013435210AB12", "]d2", "(01)09506000134352(10)AB12", "1 of 3, 001231"},
        {"dm_eci26_utf8.png", "Grüße €5", "]d1", "", ""},
        {"dm_eci9_greek.png", "Ωμέγα", "]d1", "", ""},
        {"dm_eci33_utf16le.png", "AΩ中", "]d1", "", ""},
        {"dm_eci34_utf32be.png", "AΩ中", "]d1", "", ""},
        {"dm_eci899_bytes.png", "A\u00E9B", "]d1", "", ""}, // an ECI naming no character set keeps the bytes
        {"dm_structapp_id240.png", "c3", "]d1", "", "3 of 4, 001240"},
        {"dm_structapp_id254.png", "Hello", "]d1", "", "0 of 16, 254254"},
        {"dm_reader_init.png", "ABC", "]d1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Image image = loadImage(dmPath(c.file));
        const std::vector<Symbol> symbols = scan(image.view());
        // Must stop here on a failure, since symbols[0] below would not exist in an empty result.
        ASSERT_EQ(symbols.size(), 1u);
        const Symbol& symbol = symbols[0];
        EXPECT_EQ(symbol.format, Format::DataMatrix);
        EXPECT_EQ(symbol.text, c.text);
        EXPECT_EQ(symbol.symbologyIdentifier, c.identifier);
        EXPECT_EQ(symbol.gs1, !c.gs1Text.empty());
        EXPECT_EQ(symbol.gs1Text, c.gs1Text);
        // A negative index means that the symbol has no structured append header, and the count
        // and id are then left out of the comparison.
        const std::string appended = symbol.structuredAppendIndex < 0
                                         ? std::string()
                                         : std::to_string(symbol.structuredAppendIndex) + " of " +
                                               std::to_string(symbol.structuredAppendCount) + ", " +
                                               symbol.structuredAppendId;
        EXPECT_EQ(appended, c.appended);
        // The codewords as they are, the header's included.
        ASSERT_FALSE(symbol.bytes.empty());
        // 233 opens the structured append header, so it has to be the first raw codeword exactly
        // in the rows that expect one, even though it adds nothing to the text.
        EXPECT_EQ(symbol.bytes[0] == 233, !c.appended.empty());
    }
}

TEST(DataMatrixContentTest, OnePassReaderKeepsItsReading) {
    struct Case {
        std::string file;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"dm_gs1_three_fields.png", "\x1D"
                                    "010950600013435210AB12\x1D"
                                    "21XY"},
        {"dm_eci9_greek.png", "\t\u00D9\u00EC\u00DD\u00E3\u00E1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto image = test::loadFixtureImage("dm/" + c.file);
        ASSERT_TRUE(image);
        const auto result = TDataMatrixReader().decode(*image);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->text(), c.text);
        // The fast scan must give the same text as the reader called directly, so a change to
        // either path shows up here.
        ScanOptions fast;
        fast.mode = ScanMode::Fast;
        const std::vector<Symbol> symbols = scan(loadImage(dmPath(c.file)).view(), fast);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].text, c.text);
    }
}

} // namespace
} // namespace barcode
