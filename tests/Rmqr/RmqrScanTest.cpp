// rMQR pictures through the public entry point: sizes, EC levels and modes, turned a quarter,
// half or an odd angle, under perspective, two in one picture; QR and Data Matrix pictures give
// no rMQR.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::vector<Symbol> scanFile(const std::string& name, const ScanOptions& options = {}) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/rmqr/" + name);
    return scan(image.view(), options);
}

std::vector<Symbol> rmqrSymbols(const std::vector<Symbol>& symbols) {
    std::vector<Symbol> out;
    std::copy_if(symbols.begin(), symbols.end(), std::back_inserter(out),
                 [](const Symbol& s) { return s.format == Format::Rmqr; });
    return out;
}

const std::string GS1_TEXT = "011633608898448410MCRC86\x1D"
                             "21GQ05KI";
const std::string ECI_TEXT = "Gr\xC3\xB6\xC3\x9F"
                             "e: 42 cm \xE2\x80\x93 \xC2\xBD \xE2\x82\xAC";

} // namespace

TEST(RmqrScan, ReadsEachPictureOnce) {
    const struct {
        const char* file;
        const char* text;
        const char* ecLevel;
    } cases[] = {
        {"r7x43_numeric.png", "278931206", "M"},
        {"r7x43_numeric_rot17.png", "278931206", "M"}, // the cut finder, turned an odd angle
        {"r11x27_alnum_h.png", "RM-11", "H"},
        {"r11x27_alnum_h_rot327.png", "RM-11", "H"},
        {"r13x77_byte.png", "rectangular micro qr, byte mode", "M"},
        {"r13x77_byte_rot90.png", "rectangular micro qr, byte mode", "M"},
        {"r13x77_byte_persp.png", "rectangular micro qr, byte mode", "M"}, // one end a third taller
        {"r17x139_kanji_h.png", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE3\x81\xA7\xE3\x81\x99",
         "H"},
        {"r17x139_kanji_h_rot180.png",
         "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE3\x81\xA7\xE3\x81\x99", "H"},
        {"r13x43_gs1.png", GS1_TEXT.c_str(), "M"},
        {"r13x139_eci.png", ECI_TEXT.c_str(), "M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto symbols = rmqrSymbols(scanFile(c.file));
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].text, c.text);
        EXPECT_EQ(symbols[0].ecLevel, c.ecLevel);
        EXPECT_EQ(symbols[0].points.size(), 4u);
    }
}

TEST(RmqrScan, ReadsEverySymbolInThePicture) {
    ScanOptions options;
    options.formats = {Format::Rmqr};
    std::vector<std::string> texts;
    for (const Symbol& s : scanFile("two_symbols.png", options)) texts.push_back(s.text);
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected{GS1_TEXT, ECI_TEXT};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
}

// A QR code's finder patterns look like an rMQR finder with its ring: the edge runs, the
// sub-finder and the format information must still refuse them, and a Data Matrix likewise.
TEST(RmqrScan, NoRmqrInOtherMatrixSymbols) {
    ScanOptions options;
    options.formats = {Format::Rmqr};
    EXPECT_TRUE(scanFile("qr.png", options).empty());
    EXPECT_TRUE(scanFile("dm.png", options).empty());
    // The QR code itself is still read when every format is asked for.
    const auto all = scanFile("qr.png");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].format, Format::QrCode);
}
