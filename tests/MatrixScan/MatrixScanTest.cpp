// The thorough scan's two-dimensional stage, through the public entry point: symbols that the
// fast pass misses (light on dark, tiny pictures, turned and light on dark), every symbol of a
// picture once with its own place, and a malformed symbol that does not hide a good one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

namespace barcode {
namespace {

struct TFound {
    Format format;
    std::string text;
};

std::string describe(const std::vector<Symbol>& symbols) {
    std::string out;
    for (const Symbol& symbol : symbols) out += std::string(formatName(symbol.format)) + " '" + symbol.text + "'; ";
    return out;
}

Image fixture(const std::string& name) { return loadImage(std::string(TEST_DATA_DIR) + "/matrices/" + name); }

// Each picture gives exactly these symbols, top to bottom then left to right, in thorough mode;
// `fastMisses` pictures give nothing in fast mode, so the symbols come from this stage.
TEST(MatrixScanTest, ReadsWhatTheFastPassMisses) {
    struct Case {
        std::string file;
        std::vector<TFound> expected;
        bool fastMisses;
    };
    const std::vector<Case> cases = {
        {"qr_inverted.png", {{Format::QrCode, "INVERTED QR 42"}}, true},
        {"dm_inverted.png", {{Format::DataMatrix, "INVERTED DM 42"}}, true},
        {"qr_tiny.png", {{Format::QrCode, "TINY"}}, true},        // 25 x 25 pixels
        {"dm_tiny.png", {{Format::DataMatrix, "TINY DM"}}, true}, // 32 x 32 pixels
        // The 25-pixel QR code in a 30 x 3000 strip: enlarged only as far as a view may grow.
        {"qr_in_strip.png", {{Format::QrCode, "TINY"}}, true},
        {"dm_rotated35_inverted.png", {{Format::DataMatrix, "TURNED"}}, true},
        // A camera photo of a marked pin: printed text beside the turned symbol misleads the
        // detector's search box, the symbol is read from the outline of its solid L.
        {"dm_pin_photo.png", {{Format::DataMatrix, "DF150E0101"}}, true},
        // A noisy photo of a pin: the symbol reads only in the picture halved.
        {"dm_pin_noisy.jpg", {{Format::DataMatrix, "DF150E0443"}}, true},
        // A blurred pin at a slant: the symbol is no square on the picture; its corners come
        // from the two straight arms of its L, the far one from the alternating edges.
        {"dm_pin_slanted.jpg", {{Format::DataMatrix, "DF150E0443"}}, true},
        // Text across the symbol's L: the busy patch stops short of the solid edge, the symbol is
        // read from the biggest shape of a wider window, by its arms.
        {"dm_pin_patch_short.jpg", {{Format::DataMatrix, "DF150E0323"}}, true},
        // A dot-peened mark whose dots stay apart in every view: read once each pixel takes the
        // darkest of its neighbours, which merges the dots into modules.
        {"dm_dot_peened.jpg", {{Format::DataMatrix, "HNFHJL002TP0000KAC+A+0A+NNNNNNNNNNN+0220L46HHV63"}}, true},
        // Two copies of one QR code at two places, and one Data Matrix between them.
        {"several.png",
         {{Format::QrCode, "COPY ME"}, {Format::DataMatrix, "ONCE"}, {Format::QrCode, "COPY ME"}},
         false},
        // A QR code whose data is painted over, beside a good one.
        {"malformed_beside_good.png", {{Format::QrCode, "GOOD ONE"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Image image = fixture(c.file);
        const std::vector<Symbol> symbols = scan(image.view());
        ASSERT_EQ(symbols.size(), c.expected.size()) << describe(symbols);
        for (size_t i = 0; i < symbols.size(); ++i) {
            EXPECT_EQ(symbols[i].format, c.expected[i].format);
            EXPECT_EQ(symbols[i].text, c.expected[i].text);
            EXPECT_FALSE(symbols[i].points.empty());
        }
        if (c.fastMisses) {
            ScanOptions fast;
            fast.mode = ScanMode::Fast;
            EXPECT_TRUE(scan(image.view(), fast).empty());
        }
    }
}

TEST(MatrixScanTest, CopiesKeepTheirOwnPlaces) {
    const std::vector<Symbol> symbols = scan(fixture("several.png").view());
    ASSERT_EQ(symbols.size(), 3u) << describe(symbols);
    // The picture holds the first copy at (10, 10) and the second at (300, 180), each 87 pixels wide.
    const auto inside = [](const Symbol& symbol, float left, float top) {
        for (const Point& p : symbol.points)
            if (p.x < left || p.x > left + 87 || p.y < top || p.y > top + 87) return false;
        return true;
    };
    EXPECT_TRUE(inside(symbols[0], 10, 10));
    EXPECT_TRUE(inside(symbols[2], 300, 180));
}

// The caller's options bound what the stage reports: formats, polarity and the symbol count.
TEST(MatrixScanTest, FollowsTheOptions) {
    const Image several = fixture("several.png");
    ScanOptions qrOnly;
    qrOnly.formats = {Format::QrCode};
    const std::vector<Symbol> qr = scan(several.view(), qrOnly);
    ASSERT_EQ(qr.size(), 2u) << describe(qr);
    EXPECT_EQ(qr[0].format, Format::QrCode);
    EXPECT_EQ(qr[1].format, Format::QrCode);

    ScanOptions dmOnly;
    dmOnly.formats = {Format::DataMatrix};
    const std::vector<Symbol> dm = scan(several.view(), dmOnly);
    ASSERT_EQ(dm.size(), 1u) << describe(dm);
    EXPECT_EQ(dm[0].text, "ONCE");

    ScanOptions one;
    one.maxSymbols = 1;
    EXPECT_EQ(scan(several.view(), one).size(), 1u);

    ScanOptions upright;
    upright.inverted = false;
    EXPECT_TRUE(scan(fixture("qr_inverted.png").view(), upright).empty());
    EXPECT_TRUE(scan(fixture("dm_inverted.png").view(), upright).empty());
}

} // namespace
} // namespace barcode
