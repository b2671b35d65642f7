// The older linear symbologies: zint pictures of each, with and without their optional check
// digits, read through the public entry point; Code 32 and PZN told apart from the Code 39 that
// carries them; Pharmacode read from its left; the check digit rules; and stripes that must give
// nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "barcode/Linear/Code11.h"
#include "barcode/Linear/LinearRuns.h"
#include "barcode/Linear/Msi.h"
#include "barcode/Linear/PharmacyCode39.h"
#include "barcode/Linear/TwoOfFive.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

namespace barcode {
namespace {

const std::vector<Format> OLD_LINEAR = {Format::Code11,   Format::MsiPlessey,     Format::Pharmacode,
                                        Format::Telepen,  Format::Industrial2of5, Format::Matrix2of5,
                                        Format::Iata2of5, Format::Datalogic2of5,  Format::Code32,
                                        Format::Pzn,      Format::ChannelCode};

std::vector<Symbol> scanWith(const ImageView& view, std::vector<Format> formats) {
    ScanOptions options;
    options.formats = std::move(formats);
    return scan(view, options);
}

Image fixture(const std::string& file) { return loadImage(std::string(TEST_DATA_DIR) + "/linear/" + file); }

TEST(LinearReader, ReadsEachSymbologyWithItsCheckDigitsAsDrawn) {
    const struct {
        const char* file;
        Format format;
        std::string text;
    } cases[] = {
        {"code11_ck.png", Format::Code11, "123-4552"}, // C and K
        {"code11_c.png", Format::Code11, "9-871"},     // C only
        {"code11_none.png", Format::Code11, "5050"},   // no check: more lines confirm it
        {"msi_mod10.png", Format::MsiPlessey, "805234"},
        {"msi_mod11ncr.png", Format::MsiPlessey, "47163"},
        {"msi_none.png", Format::MsiPlessey, "1234"},
        {"pharma_30.png", Format::Pharmacode, "30"}, // four wide bars, the fewest taken
        {"pharma_1234.png", Format::Pharmacode, "1234"},
        {"telepen.png", Format::Telepen, "Tel-1a"},
        {"telepen_num.png", Format::Telepen, "'="}, // the digit pairs 12 and 34 as full ASCII
        {"industrial.png", Format::Industrial2of5, "5678"},
        {"industrial_check.png", Format::Industrial2of5, "56786"},
        {"iata.png", Format::Iata2of5, "90210"},
        {"matrix.png", Format::Matrix2of5, "13579"},
        {"datalogic_check.png", Format::Datalogic2of5, "24686"},
        {"code32.png", Format::Code32, "A123456788"},
        {"pzn.png", Format::Pzn, "PZN-12345626"},
        {"channel_3.png", Format::ChannelCode, "07"},      // leading zeros to two digits
        {"channel_8.png", Format::ChannelCode, "7742862"}, // the largest value of 8 channels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Image image = fixture(c.file);
        // Every symbology of the family at once: the right one alone reads it.
        const std::vector<Symbol> symbols = scanWith(image.view(), OLD_LINEAR);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].format, c.format);
        EXPECT_EQ(symbols[0].text, c.text);
        // And among every format: no other symbology reads the same bars (Pharmacode and Channel
        // Code only when named).
        const std::vector<Symbol> all = scanWith(image.view(), {});
        if (c.format == Format::Pharmacode || c.format == Format::ChannelCode) {
            EXPECT_TRUE(all.empty());
            continue;
        }
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].format, c.format);
    }
}

TEST(LinearReader, PharmacyCodesAreCode39OnlyWhenAskedForCode39Alone) {
    for (const auto& [file, code39] : {std::pair{"code32.png", "3PRM8N"}, std::pair{"pzn.png", "-12345626"}}) {
        SCOPED_TRACE(file);
        const Image image = fixture(file);
        const std::vector<Symbol> symbols = scanWith(image.view(), {Format::Code39});
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].format, Format::Code39);
        EXPECT_EQ(symbols[0].text, code39);
    }
    EXPECT_EQ(linear::code32Text("3PRM8N"), "A123456788");
    EXPECT_EQ(linear::code32Text("3PRM8P"), std::nullopt); // the check digit fails
    EXPECT_EQ(linear::code32Text("3PRMAN"), std::nullopt); // no vowels in base 32
    EXPECT_EQ(linear::code32Text("3PRM8"), std::nullopt);  // always six characters
    EXPECT_EQ(linear::pznText("-12345626"), "PZN-12345626");
    EXPECT_EQ(linear::pznText("-12345627"), std::nullopt);
    EXPECT_EQ(linear::pznText("-0000001"), std::nullopt); // seven digits: weights 2..7, check 0
    EXPECT_EQ(linear::pznText("-0000000"), "PZN-0000000");
}

TEST(LinearReader, PharmacodeReadsFromItsLeft) {
    // Turned half a turn, the bars read left to right are those of another value.
    const Image image = fixture("pharma_1234.png");
    const int w = image.width, h = image.height;
    std::vector<uint8_t> turned(static_cast<size_t>(w) * static_cast<size_t>(h));
    const size_t bytes = static_cast<size_t>(bytesPerPixel(image.layout));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            turned[static_cast<size_t>((h - 1 - y) * w + (w - 1 - x))] =
                image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * bytes];
    const std::vector<Symbol> symbols =
        scanWith(ImageView{turned.data(), w, h, PixelLayout::Grey}, {Format::Pharmacode});
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].text, "1835");
}

TEST(LinearReader, CheckDigitRules) {
    EXPECT_TRUE(linear::code11CheckValid("123-4552")); // C and K
    EXPECT_TRUE(linear::code11CheckValid("123-455"));  // C
    EXPECT_TRUE(linear::code11CheckValid("9-871"));
    EXPECT_FALSE(linear::code11CheckValid("123-4553"));
    EXPECT_FALSE(linear::code11CheckValid("5050"));
    EXPECT_TRUE(linear::code11CheckValid("123-"));      // a C of 10 is "-"
    EXPECT_TRUE(linear::msiCheckValid("805234"));       // modulo 10
    EXPECT_TRUE(linear::msiCheckValid("47163"));        // modulo 11, NCR weights
    EXPECT_TRUE(linear::msiCheckValid("914163498"));    // modulo 11, IBM weights
    EXPECT_TRUE(linear::msiCheckValid("728378012740")); // modulo 11 and modulo 10
    EXPECT_FALSE(linear::msiCheckValid("1234"));
    EXPECT_TRUE(linear::mod10CheckValid("56786"));
    EXPECT_FALSE(linear::mod10CheckValid("56787"));
}

TEST(LinearReader, StripesGiveNothing) {
    // Even stripes of one width, of a narrow and a wide width, and thin lines: the shapes of
    // Telepen's start, Channel Code's finder and Pharmacode, without a symbol.
    const struct { int bar, space, count; } patterns[] = {{2, 2, 10}, {3, 3, 12}, {2, 4, 5}, {6, 2, 20}};
    for (const auto& p : patterns) {
        SCOPED_TRACE(testing::Message() << p.bar << "/" << p.space << " x" << p.count);
        const int quiet = 40, h = 60;
        const int w = 2 * quiet + p.count * (p.bar + p.space);
        std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
        for (int y = 10; y < h - 10; ++y)
            for (int k = 0; k < p.count; ++k)
                for (int x = 0; x < p.bar; ++x)
                    grey[static_cast<size_t>(y * w + quiet + k * (p.bar + p.space) + x)] = 0;
        EXPECT_TRUE(scanWith(ImageView{grey.data(), w, h, PixelLayout::Grey}, OLD_LINEAR).empty());
    }
}

} // namespace
} // namespace barcode
