// The thorough scan's one-dimensional stage, through the public entry point: symbols at an angle,
// light on dark, crossed by many lines, printed twice, and reads that must be refused.

#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::string dataPath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/lines/" + name; }

struct TSeen {
    Format format;
    std::string text;
    bool operator==(const TSeen&) const = default;
};

std::vector<Symbol> scanFile(const std::string& name, const ScanOptions& options = {}) {
    const Image image = loadImage(dataPath(name));
    return scan(image.view(), options);
}

std::vector<TSeen> seen(const std::vector<Symbol>& symbols) {
    std::vector<TSeen> out;
    out.reserve(symbols.size());
    for (const Symbol& s : symbols) out.push_back({s.format, s.text});
    return out;
}

void PrintTo(const TSeen& s, std::ostream* os) { *os << formatName(s.format) << ":" << s.text; }

} // namespace

// Every picture gives exactly the listed symbols, each once: the scan lines that cross one symbol
// (dozens of them, at several angles and both ways) make one symbol, two printed copies make two.
TEST(LineScan, ReadsEachSymbolOnce) {
    const TSeen ean{Format::Ean13, "5901234123457"};
    const TSeen code128{Format::Code128, "LINE-SCAN 42"};
    const struct {
        const char* file;
        std::vector<TSeen> expected;
        int orientation; // of the first symbol
    } cases[] = {
        {"ean13.png", {ean}, 0},
        {"ean13_rot30.png", {ean}, 30}, // turned clockwise: read along 30-degree lines
        {"ean13_inverted.png", {ean}, 0},
        {"code128.png", {code128}, 0},
        {"code128_two.png", {code128, code128}, 0},
        // Light falling from white to 40 %: the evenly shaded quiet zone on the right must stay light.
        {"ean8_shaded.png", {{Format::Ean8, "96385074"}}, 0},
        // Modules 1.5 pixels wide, averaged over each pixel: read from samples every half pixel.
        {"code39_thin_bars.png", {{Format::Code39, "CODE39 TEST"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<Symbol> symbols = scanFile(c.file);
        EXPECT_EQ(seen(symbols), c.expected);
        if (symbols.empty()) continue;
        EXPECT_EQ(symbols[0].orientation, c.orientation);
        ASSERT_EQ(symbols[0].points.size(), 2u);
    }
}

// The two copies are reported at their own places, top one first.
TEST(LineScan, TwoCopiesKeepTheirPlaces) {
    const std::vector<Symbol> symbols = scanFile("code128_two.png");
    ASSERT_EQ(symbols.size(), 2u);
    const float height = 692; // two 346-pixel copies stacked
    EXPECT_LT(symbols[0].points[0].y, height / 2);
    EXPECT_GT(symbols[1].points[0].y, height / 2);
}

// A light-on-dark symbol is read only when inverted symbols are allowed.
TEST(LineScan, InvertedOnlyWhenAllowed) {
    ScanOptions options;
    options.inverted = false;
    EXPECT_TRUE(scanFile("ean13_inverted.png", options).empty());
    options.inverted = true;
    EXPECT_EQ(seen(scanFile("ean13_inverted.png", options)), (std::vector<TSeen>{{Format::Ean13, "5901234123457"}}));
}

// Shorter symbols inside the bars of an EAN-13 are parts of it: asked for EAN-8 and UPC-E only,
// the scan reports nothing rather than eight digits of the thirteen. The same holds for the turned
// and the inverted copy.
TEST(LineScan, RefusesPartialReads) {
    ScanOptions options;
    options.formats = {Format::Ean8, Format::UpcE, Format::Itf};
    for (const char* file : {"ean13.png", "ean13_rot30.png", "ean13_inverted.png"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(scanFile(file, options).empty());
    }
}

// A Code 128 symbol with other bars four modules from each end (short of a quiet zone), in a
// picture taller than wide so that every line across it meets them: no part of the row is a
// symbol of its own, although each of the three decodes with a valid check character.
TEST(LineScan, RefusesReadsWithoutQuietZones) {
    EXPECT_EQ(seen(scanFile("code128_between_bars.png")), std::vector<TSeen>{});
}

// A formats list without the symbol's format finds nothing; one symbol asked for, one given.
TEST(LineScan, RespectsFormatsAndStopsAtMaxSymbols) {
    ScanOptions options;
    options.formats = {Format::Code128};
    EXPECT_TRUE(scanFile("ean13_rot30.png", options).empty());
    options.maxSymbols = 1;
    EXPECT_EQ(scanFile("code128_two.png", options).size(), 1u);
}

// Real pictures without any barcode (a chessboard, a page of text, a screenshot full of straight
// edges): no symbol, whatever the scan lines cross.
TEST(LineScan, NoSymbolInPicturesWithoutBarcodes) {
    for (const char* file : {"neural-chessboard_test_in_15.jpg", "tesseract-test_deslant.png",
                             "godot-demo-screenshots_gui_drag_and_drop_drag_and_drop.png"}) {
        SCOPED_TRACE(file);
        const Image image = loadImage(std::string(TEST_DATA_DIR) + "/none/" + file);
        EXPECT_EQ(seen(scan(image.view())), std::vector<TSeen>{});
    }
}

namespace {

// Symbols as an encoder exports them, with no margin: the picture's edge is their quiet zone.
// Phantoms once read beside the right symbol (an EAN-13 slanting across a Codabar's bars, a UPC-E
// across a Code 93's, a UPC-E slanting across a long Code 128 whose bars only the full-size rows
// resolve) must not appear: each picture gives exactly its own symbol.
TEST(LineScanExports, ReadsTightCropsAndNothingElse) {
    struct TCase {
        const char* file;
        TSeen expected;
    };
    const TCase cases[] = {
        {"tight_code39.png", {Format::Code39, "X4PY8"}},
        {"tight_itf.png", {Format::Itf, "9303642621"}},
        {"tight_codabar.png", {Format::Codabar, "C4752772A"}},
        {"code93_lj_scale3.png", {Format::Code93, "lj"}},
        {"code128_long_scale3.png",
         {Format::Code128,
          "473175462354332120084206374991888338729373258975719842255170759060260829714896560144612606886"
          "471006110201734740246693"}},
    };
    for (const TCase& c : cases) EXPECT_EQ(seen(scanFile(c.file)), std::vector<TSeen>{c.expected}) << c.file;
}

// A tight ITF of a length the options do not allow may be a part of a longer one: not reported.
TEST(LineScanExports, TightItfNeedsAnAllowedLength) {
    ScanOptions options;
    options.itfLengths = {6};
    EXPECT_TRUE(scanFile("tight_itf.png", options).empty());
}

// Code 39 and Codabar reads shorter than `minLength` (3 by default) are not reported; a lower
// minimum reads them.
TEST(LineScanExports, ShortReadsOnlyWithALowerMinimum) {
    const struct {
        const char* file;
        TSeen expected;
    } cases[] = {
        {"short_code39_79.png", {Format::Code39, "79"}},
        {"short_codabar_a3a.png", {Format::Codabar, "A3A"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(scanFile(c.file).empty()) << c.file;
        ScanOptions options;
        options.minLength = 1;
        EXPECT_EQ(seen(scanFile(c.file, options)), std::vector<TSeen>{c.expected}) << c.file;
    }
    ScanOptions none;
    none.minLength = 0;
    EXPECT_THROW(scanFile("short_code39_79.png", none), std::invalid_argument);
}

// The thorough scan reports a UPC/EAN add-on, as the fast pass does, also beyond a gap wider than
// any element of the symbol (large modules).
TEST(LineScanExports, ReportsTheAddOn) {
    const struct {
        const char* file;
        std::string text, addon;
    } cases[] = {
        {"ean13_addon12.png", "1234567890128", "12"},
        {"upca_addon68_scale3.png", "095471906319", "68"},
    };
    for (const auto& c : cases) {
        const std::vector<Symbol> symbols = scanFile(c.file);
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file;
        EXPECT_EQ(symbols[0].addon, c.addon) << c.file;
        EXPECT_EQ(symbols[0].symbologyIdentifier, "]E3") << c.file;
    }
}

} // namespace
