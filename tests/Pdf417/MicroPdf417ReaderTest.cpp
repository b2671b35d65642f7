// MicroPDF417 through the public entry point: one, three and four data columns, a character set,
// a structured-append symbol, turned and mirrored symbols, and pictures that hold none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode/Pdf417/MicroPdf417Sizes.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::vector<Symbol> microSymbols(const std::string& path) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/" + path);
    std::vector<Symbol> found;
    for (Symbol& s : scan(image.view(), ScanOptions{}))
        if (s.format == Format::MicroPdf417) found.push_back(std::move(s));
    return found;
}

} // namespace

TEST(MicroPdf417ReaderTest, ReadsZintSymbols) {
    const struct {
        const char* file;
        std::string text;
    } cases[] = {
        {"micro_cols1.png", "RIVER763"},
        {"micro_cols4_text.png", "glade134 Garnet gravel tundra? birch; hazel: MARBLE nimbus!"},
        {"micro_eci7_rot30.png", "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91"},
        {"micro_numeric_mirrored_rot90.png", "0123456789012345678901234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<Symbol> symbols = microSymbols(std::string("pdf417/") + c.file);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].text, c.text);
        EXPECT_EQ(symbols[0].structuredAppendIndex, -1);
    }
}

// Text, shapes and lines around the symbol make one busy area of most of the picture, whose edges
// run every way: the symbol is still found along the picture's axes.
TEST(MicroPdf417ReaderTest, ReadsAmongClutter) {
    const std::vector<Symbol> symbols = microSymbols("pdf417/micro_clutter.png");
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].text, "sierra iris 2/2");
}

TEST(MicroPdf417ReaderTest, StructuredAppendIsNotText) {
    const std::vector<Symbol> symbols = microSymbols("pdf417/micro_macro_2of2.png");
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].text, "sierra iris 2/2");
    EXPECT_EQ(symbols[0].structuredAppendIndex, 1);
    EXPECT_EQ(symbols[0].structuredAppendCount, 2);
}

TEST(MicroPdf417ReaderTest, NothingWhereThereIsNone) {
    for (const char* file : {"microqr/m4q_alnum.png", "none/tesseract-test_deslant.png"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(microSymbols(file).empty());
    }
}

TEST(MicroPdf417ReaderTest, SizeTableIsConsistent) {
    // 34 sizes; the row patterns of every size's rows are distinct, and a left pattern always
    // names the same cluster.
    const auto sizes = pdf417::microSizes();
    EXPECT_EQ(sizes.size(), 34u);
    for (const auto& s : sizes) {
        EXPECT_TRUE(s.columns >= 1 && s.columns <= 4);
        EXPECT_EQ(s.centreStart < 0, s.columns <= 2);
        EXPECT_GE(s.ecCodewords, 7);
        EXPECT_LT(s.ecCodewords, s.rows * s.columns);
        for (int r = 0; r < s.rows; ++r) EXPECT_EQ(pdf417::leftCluster((s.leftStart + r) % 52), (s.cluster + r) % 3);
    }
    for (int i = 0; i < 52; ++i) {
        EXPECT_EQ(pdf417::sideRapIndex(pdf417::sideRap(i)), i);
        EXPECT_EQ(pdf417::centreRapIndex(pdf417::centreRap(i)), i);
        EXPECT_EQ(pdf417::sideRapIndex(pdf417::centreRap(i)), -1);
    }
}
