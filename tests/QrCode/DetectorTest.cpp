/*
 * Checks that a symbol is located in a picture and sampled back into exactly the grid it was drawn
 * from. Most pictures come from dettest::drawSymbol, whose TPlacement tells where a pattern must
 * turn up, and one is an image file read through its black matrix. countDifferences compares the
 * sampled grid with the stored one. Other tests take single steps by themselves: the alignment
 * pattern search, the dimension estimate and the extraction of an unturned symbol.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DetectorFixtures.h"
#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "barcode/QrCode/Internal/Detector.h"
#include "tests/FixtureSupport.h"

using namespace barcode;
using namespace barcode::qrcode;

namespace {

// Returns the number of differing modules, or -1 when the sizes differ, so that a comparison with
// 0 fails without reading outside the smaller matrix.
int countDifferences(const TBitMatrix& a, const TBitMatrix& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int differences = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differences += a.getBit(x, y) != b.getBit(x, y);
    return differences;
}

} // namespace

TEST(QrDetector, SamplesDrawnSymbolsInAnyOrientation) {
    // Narrow quiet zones: the module-size walks across the outer finder patterns leave the picture
    // and must be shortened along their own direction.
    struct Case {
        const char* grid;
        double scale, degrees;
        int quiet;
        // Version 1 has no alignment pattern, so only its three finder patterns are reported;
        // version 7 adds one alignment pattern as the fourth point.
        size_t points;
    };
    for (const Case& c : std::vector<Case>{{"det_v1_M.txt", 4, 0, 4, 3},
                                           {"det_v1_M.txt", 3, 90, 4, 3},
                                           {"det_v1_M.txt", 5, 200, 4, 3},
                                           {"det_v1_M.txt", 4, 45, 2, 3},
                                           {"det_v7_L.txt", 4, 0, 4, 4},
                                           {"det_v7_L.txt", 3, 25, 4, 4},
                                           {"det_v7_L.txt", 4, -100, 4, 4},
                                           {"det_v7_L.txt", 5, 135, 3, 4}}) {
        const TBitMatrix grid = dettest::loadGrid(c.grid);
        dettest::TPlacement place{};
        const TBitMatrix image = dettest::drawSymbol(grid, c.scale, c.degrees, c.quiet, &place);
        TDetector detector(image);
        const auto result = detector.detect(nullptr);
        ASSERT_TRUE(result.has_value()) << c.grid << " " << c.degrees;
        EXPECT_EQ(countDifferences(result->bits, grid), 0) << c.grid << " " << c.degrees;
        ASSERT_EQ(result->points.size(), c.points);
        double x, y;
        const int d = grid.width();
        // A finder pattern is 7 modules wide, so its centre lies 3.5 modules from the two nearest
        // edges. This is the bottom-left one, which comes first in points: (3.5, 17.5) for version
        // 1. Half a module of error is allowed.
        place.toImage(3.5, d - 3.5, x, y);
        EXPECT_NEAR(result->points[0].x(), x, c.scale / 2);
        EXPECT_NEAR(result->points[0].y(), y, c.scale / 2);
        if (c.points == 4) {
            // The alignment pattern lies 6.5 modules from the bottom-right corner.
            place.toImage(d - 6.5, d - 6.5, x, y);
            EXPECT_NEAR(result->points[3].x(), x, c.scale / 2);
            EXPECT_NEAR(result->points[3].y(), y, c.scale / 2);
        }
    }
}

TEST(QrDetector, ReportsPatternsToTheCallback) {
    const TBitMatrix image = dettest::drawSymbol(dettest::loadGrid("det_v7_L.txt"), 4, 10, 4);
    std::vector<TResultPoint> reported;
    THints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              TResultPointEventObject([&](const TResultPoint& p) { reported.push_back(p); }));
    TDetector detector(image);
    const auto result = detector.detect(&hints);
    ASSERT_TRUE(result.has_value());
    // Three finder patterns and at least the alignment pattern's first sighting.
    EXPECT_GE(reported.size(), 4u);
    // The same detector runs again without hints, which shows that it does not hold on to the
    // callback of the earlier call.
    reported.clear();
    ASSERT_TRUE(detector.detect(nullptr).has_value());
    EXPECT_TRUE(reported.empty());
}

TEST(QrDetector, BinarizedPicture) {
    const auto binary = test::loadFixtureImage("qr/det_v3_s4.png");
    const TBitMatrix* matrix = binary->blackMatrix();
    ASSERT_NE(matrix, nullptr);
    const auto result = TDetector(*matrix).detect(nullptr);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(countDifferences(result->bits, dettest::loadGrid("det_v3.txt")), 0);
    EXPECT_EQ(result->points.size(), 4u);
}

TEST(QrAlignmentPattern, FoundInsideItsWindow) {
    // Dark ring, light ring, dark centre, 4 pixels per module, centred at (60.5, 40.5) in pixels.
    TBitMatrix image(120, 80);
    // Five modules of 4 pixels make the 20 pixel square. Clearing 12 x 12 pixels inside it leaves
    // a dark ring one module thick, and the 4 x 4 region puts the centre module back.
    image.setRegion(50, 30, 20, 20);
    for (int y = 34; y < 46; ++y)
        for (int x = 54; x < 66; ++x) image.setBit(x, y, false);
    image.setRegion(58, 38, 4, 4);
    // The window starts at (40, 20) and is 40 pixels wide and high, so the pattern sits in its
    // middle. The last window below ends before column 40 and row 20, while the pattern starts at
    // column 50 and row 30.
    const auto pattern = TAlignmentPatternFinder(image, 40, 20, 40, 40, 4.0f).find();
    ASSERT_TRUE(pattern.has_value());
    EXPECT_NEAR(pattern->x(), 60, 1.0);
    EXPECT_NEAR(pattern->y(), 40, 1.0);
    EXPECT_NEAR(pattern->estimatedModuleSize(), 4, 0.5);
    // The wrong module size finds nothing.
    EXPECT_FALSE(TAlignmentPatternFinder(image, 40, 20, 40, 40, 8.0f).find().has_value());
    // A window that does not reach the pattern finds nothing.
    EXPECT_FALSE(TAlignmentPatternFinder(image, 0, 0, 40, 20, 4.0f).find().has_value());
}

TEST(QrDetector, NoSymbol) {
    TBitMatrix image(120);
    // A solid square has no light ring, so no line through it shows the dark and light runs of a
    // finder pattern.
    image.setRegion(30, 30, 40, 40);
    EXPECT_FALSE(TDetector(image).detect(nullptr).has_value());
}

TEST(QrDetector, SymbolDimensionIsOneModFour) {
    const TResultPoint topLeft(0, 0);
    struct Case {
        // Given in modules; the points are placed at twice this value because the module size
        // passed is 2 pixels.
        float distance;
        int dimension;
    };
    // Centre distances in modules: 17 gives 24 -> 25, 19 gives 26 -> 25, 20 gives 27 (refused later);
    // 16.5 rounds to the even 16.
    for (const Case& c : std::vector<Case>{{14, 21}, {17, 25}, {18, 25}, {19, 25}, {20, 27}, {16.5f, 23}, {17.5f, 25}})
        EXPECT_EQ(
            TDetector::symbolDimension(topLeft, TResultPoint(2 * c.distance, 0), TResultPoint(0, 2 * c.distance), 2.0f),
            c.dimension)
            << c.distance;
}

TEST(QrDetector, PureMatrix) {
    const TBitMatrix grid = dettest::loadGrid("det_v1_M.txt");
    for (const double scale : {1.0, 3.0, 4.0}) {
        const auto bits = TDetector::extractPureMatrix(dettest::drawSymbol(grid, scale, 0, 2));
        ASSERT_TRUE(bits.has_value()) << scale;
        EXPECT_EQ(countDifferences(*bits, grid), 0) << scale;
    }
    // A picture without a dark pixel has no symbol to cut out.
    EXPECT_FALSE(TDetector::extractPureMatrix(TBitMatrix(30)).has_value());
    // A dark area wider than high (a mark right of the symbol's bottom row) is read as a square of its height.
    const TBitMatrix symbol = dettest::drawSymbol(grid, 3, 0, 2);
    TBitMatrix wide(symbol.width() + 20, symbol.height());
    for (int y = 0; y < symbol.height(); ++y)
        for (int x = 0; x < symbol.width(); ++x) wide.setBit(x, y, symbol.getBit(x, y));
    // The symbol picture is 21 x 3 + 2 x 2 x 3 = 75 pixels wide, with the symbol in columns and
    // rows 6 to 68. The mark covers columns 80 to 84 of row 68, so the dark area becomes 79 pixels
    // wide but stays 63 high.
    wide.setRegion(symbol.width() + 5, symbol.height() - 7, 5, 1);
    const auto square = TDetector::extractPureMatrix(wide);
    ASSERT_TRUE(square.has_value());
    EXPECT_EQ(countDifferences(*square, grid), 0);
}
