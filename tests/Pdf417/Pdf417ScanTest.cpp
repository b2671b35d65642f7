// PDF417 pictures through the public entry point: turned (a flat one too), upside down, mirrored,
// compact, with its start pattern blotted out, two symbols in one picture, each read once with its
// EC level and corners; pictures of other symbologies give no PDF417.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::vector<Symbol> pdf417Symbols(const std::string& name) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/pdf417/" + name);
    std::vector<Symbol> out;
    for (Symbol& s : scan(image.view(), {}))
        if (s.format == Format::Pdf417) out.push_back(std::move(s));
    return out;
}

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

TEST(Pdf417Scan, ReadsEachPictureOnce) {
    const std::string text = "PDF417 reads at any angle";
    const struct {
        const char* file;
        std::string text;
        const char* ecLevel;
        bool compact;
    } cases[] = {
        {"text_rot17.png", text, "3", false},
        {"text_rot270.png", text, "3", false},
        {"text_mirrored.png", text, "3", false},
        {"text_mirrored_upside_down.png", text, "3", false},
        {"compact_rot200.png", "compact 12345", "2", true},
        {"flat_rot35.png", "flat symbol at 35 degrees", "2", false}, // 4 rows: only diagonal lines cross a row's start
        {"start_spoilt_rot200.png", "start pattern spoilt", "4", false}, // read from the stop pattern
        {"numeric.png", "14383962558175967688198268070075448628227817", "2", false},
        {"numeric_compact_rot100.png", "14383962558175967688198268070075448628227817", "2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto symbols = pdf417Symbols(c.file);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].text, c.text);
        EXPECT_EQ(symbols[0].ecLevel, c.ecLevel);
        EXPECT_EQ(symbols[0].compact, c.compact);
        ASSERT_EQ(symbols[0].points.size(), 4u);
    }
}

TEST(Pdf417Scan, CornersFollowTheReadingOrder) {
    // zint draws 4 data columns, so 17 * 8 + 1 = 137 modules of 2 pixels across
    const auto upright = pdf417Symbols("text_mirrored.png");
    ASSERT_EQ(upright.size(), 1u);
    const auto& p = upright[0].points;
    ASSERT_EQ(p.size(), 4u);
    // mirrored: the start pattern, and so the top-left corner, is on the right
    EXPECT_GT(p[0].x, p[1].x);
    EXPECT_NEAR(distance(p[0], p[1]), 274.0F, 8.0F);
    EXPECT_NEAR(distance(p[3], p[2]), 274.0F, 8.0F);
    EXPECT_LT(p[0].y, p[3].y);

    const auto turned = pdf417Symbols("text_rot270.png");
    ASSERT_EQ(turned.size(), 1u);
    const auto& q = turned[0].points;
    // turned a quarter anticlockwise: the rows run upwards, the start pattern at the bottom
    EXPECT_GT(q[0].y, q[1].y);
    EXPECT_NEAR(distance(q[0], q[1]), 274.0F, 8.0F);
}

TEST(Pdf417Scan, TwoSymbolsInOnePicture) {
    auto symbols = pdf417Symbols("two_symbols.png");
    ASSERT_EQ(symbols.size(), 2u);
    std::vector<std::string> texts{symbols[0].text, symbols[1].text};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first symbol", "second one"}));
}

TEST(Pdf417Scan, OtherSymbologiesGiveNone) { EXPECT_TRUE(pdf417Symbols("none_code128_qr.png").empty()); }
