// MaxiCode pictures through the public entry point: upright, turned an odd angle, mirrored,
// tilted, small, two in one picture (one of them part of a structured append); rings alone and
// pictures of other symbols give no MaxiCode.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::vector<Symbol> maxiCodes(const std::string& path) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/" + path);
    std::vector<Symbol> out;
    for (Symbol& s : scan(image.view(), {}))
        if (s.format == Format::MaxiCode) out.push_back(std::move(s));
    return out;
}

} // namespace

TEST(MaxiCodeScan, ReadsEachPictureOnce) {
    const struct {
        const char* file;
        const char* text;
        int mode;
    } cases[] = {
        {"upright.png", "UPRIGHT MaxiCode 12345", 4},
        {"turned33.png", "UPRIGHT MaxiCode 12345", 4},
        {"mirrored.png", "UPRIGHT MaxiCode 12345", 4},
        {"tilted.png",
         "152382802\x1D"
         "840\x1D"
         "001\x1DTilted mode 2",
         2},
        {"small.png", "small", 5},
        // About 2 px a module, turned 47 degrees: the outer ring runs into the modules beside it.
        {"tiny_turned47.png", "lower case text here", 4},
    };
    for (const auto& c : cases) {
        const auto symbols = maxiCodes(std::string("maxicode/") + c.file);
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file;
        EXPECT_EQ(symbols[0].mode, c.mode) << c.file;
        EXPECT_EQ(symbols[0].ecLevel, c.mode == 5 ? "enhanced" : "standard") << c.file;
        ASSERT_EQ(symbols[0].points.size(), 4u) << c.file;
    }
}

TEST(MaxiCodeScan, CornersFollowTheSymbol) {
    // Upright: top-left above and left of bottom-right; mirrored: left and right swap sides.
    const auto upright = maxiCodes("maxicode/upright.png");
    const auto mirrored = maxiCodes("maxicode/mirrored.png");
    ASSERT_EQ(upright.size(), 1u);
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_LT(upright[0].points[0].x, upright[0].points[1].x);
    EXPECT_LT(upright[0].points[0].y, upright[0].points[3].y);
    EXPECT_GT(mirrored[0].points[0].x, mirrored[0].points[1].x);
    EXPECT_LT(mirrored[0].points[0].y, mirrored[0].points[3].y);
    // The symbol is 30 modules wide in a picture 12 px of border each side.
    const double width = upright[0].points[1].x - upright[0].points[0].x;
    EXPECT_NEAR(width, 203 - 24, 6);
}

TEST(MaxiCodeScan, TwoSymbolsAndStructuredAppend) {
    auto symbols = maxiCodes("maxicode/two.png");
    ASSERT_EQ(symbols.size(), 2u);
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) { return a.text < b.text; });
    EXPECT_EQ(symbols[0].text, "FIRST ONE");
    EXPECT_EQ(symbols[0].structuredAppendIndex, 0);
    EXPECT_EQ(symbols[0].structuredAppendCount, 2);
    EXPECT_EQ(symbols[1].text, "SECOND ONE");
    EXPECT_EQ(symbols[1].mode, 6);
    EXPECT_EQ(symbols[1].structuredAppendIndex, -1);
}

TEST(MaxiCodeScan, NothingWithoutASymbol) {
    // A bullseye with no modules around it, and pictures of other symbologies.
    EXPECT_TRUE(maxiCodes("maxicode/rings_only.png").empty());
    EXPECT_TRUE(maxiCodes("rmqr/r13x77_byte.png").empty());
    EXPECT_TRUE(maxiCodes("qr/dec_qr_alnum_v2_M_rot045.png").empty());
    EXPECT_TRUE(maxiCodes("none/neural-chessboard_test_in_15.jpg").empty());
}
