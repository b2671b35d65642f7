/*
 * Checks how finder patterns are recognised, merged, put in the order bottom-left, top-left,
 * top-right, and chosen when a picture offers more than three candidates. The first tests use
 * plain numbers; the later ones run TFinderPatternFinder over pictures drawn from stored grids or
 * built with drawFinderPattern. Expected centres come mostly from TPlacement::toImage, which
 * applies the same scale and turn as the drawing. Hints matter to the outcome: the last test
 * searches the same symbol with and without QR_FINDER_GEOMETRY and expects different patterns.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "DetectorFixtures.h"
#include "barcode/QrCode/Internal/FinderPatternFinder.h"

using namespace barcode;
using namespace barcode::qrcode;

namespace {

void expectNear(const TResultPoint& point, double x, double y, double tolerance, const char* what) {
    EXPECT_NEAR(point.x(), x, tolerance) << what;
    EXPECT_NEAR(point.y(), y, tolerance) << what;
}

// A lone finder pattern of 7 x 7 modules centred at (cx, cy).
void drawFinderPattern(TBitMatrix& image, int cx, int cy, int scale) {
    // The halves are integer divisions, so an odd scale puts the true centre half a pixel past
    // (cx, cy): scale 3 at 40 covers pixels 30 to 50, centred at 40.5. Tolerances in the callers
    // must allow for this.
    const int left = cx - 7 * scale / 2, top = cy - 7 * scale / 2;
    image.setRegion(left, top, 7 * scale, 7 * scale);
    // Clearing the inner 5 x 5 modules leaves a dark ring one module thick; the 3 x 3 core is then
    // drawn into the light area. The three steps overwrite one another, so their order matters.
    for (int y = top + scale; y < top + 6 * scale; ++y)
        for (int x = left + scale; x < left + 6 * scale; ++x) image.setBit(x, y, false);
    image.setRegion(left + 2 * scale, top + 2 * scale, 3 * scale, 3 * scale);
}

} // namespace

TEST(QrFinderPattern, RatioTest) {
    struct Case {
        std::array<int, 5> runs;
        bool pass;
    };
    // The cases fit a module size of one seventh of the total, with half a module of leeway for
    // the outer runs. For 6, 4, 12, 4, 4 the total is 30 and the module 4.29, so the 6 is off by
    // 1.71, within 2.14. With 7 in front the module is 4.43 and the run is off by 2.57, more than
    // 2.21.
    for (const Case& c : std::vector<Case>{{{1, 1, 3, 1, 1}, true},
                                           {{2, 1, 3, 1, 1}, false},
                                           {{4, 4, 12, 4, 4}, true},
                                           {{6, 4, 12, 4, 4}, true},
                                           {{7, 4, 12, 4, 4}, false},
                                           {{1, 1, 4, 1, 1}, true},
                                           {{0, 2, 3, 1, 1}, false},
                                           {{1, 1, 2, 1, 1}, false}}) // six pixels only
        EXPECT_EQ(TFinderPatternFinder::isFinderRatio(c.runs), c.pass)
            << c.runs[0] << c.runs[1] << c.runs[2] << c.runs[3] << c.runs[4];
}

TEST(QrFinderPattern, NearAndMerge) {
    // The constructor takes x before y, whereas isNear and mergedWith take the row first, so
    // swapped arguments would compile unnoticed.
    const TFinderPattern pattern(10.0f, 20.0f, 3.0f);
    EXPECT_TRUE(pattern.isNear(3.5f, 22.0f, 12.5f));  // i is the row, j the column
    EXPECT_FALSE(pattern.isNear(3.5f, 24.0f, 10.0f)); // a row further than one module
    EXPECT_TRUE(pattern.isNear(6.0f, 20.0f, 10.0f));  // sizes differ by no more than the estimate
    EXPECT_FALSE(pattern.isNear(6.5f, 20.0f, 10.0f));
    // Merging averages by count: x goes from 10 to (10 + 13) / 2 = 11.5 and then to (2 x 11.5 +
    // 10) / 3 = 11. In the same way y goes from 20 over 21.5 to 21, and the module size from 3
    // over 3.5 to 3.5.
    const TFinderPattern merged = pattern.mergedWith(23.0f, 13.0f, 4.0f).mergedWith(20.0f, 10.0f, 3.5f);
    EXPECT_EQ(merged.count(), 3);
    EXPECT_FLOAT_EQ(merged.x(), 11.0f);
    EXPECT_FLOAT_EQ(merged.y(), 21.0f);
    EXPECT_FLOAT_EQ(merged.estimatedModuleSize(), 3.5f);
    // Merging returns a new pattern and leaves the original as it was.
    EXPECT_EQ(pattern.count(), 1);
}

TEST(QrFinderPattern, OrderBestPatterns) {
    // The right angle at (0, 0) marks the top-left pattern, opposite the longest side. With y
    // growing downwards, (0, 10) is the bottom-left one. The input starts in another order, and
    // the zero tolerance demands that the points are only moved about, not recomputed.
    std::array<TFinderPattern, 3> patterns{TFinderPattern(10, 0, 1), TFinderPattern(0, 10, 1), TFinderPattern(0, 0, 1)};
    TFinderPatternHelpers::orderBestPatterns(patterns);
    expectNear(patterns[0], 0, 10, 0, "bottom-left");
    expectNear(patterns[1], 0, 0, 0, "top-left");
    expectNear(patterns[2], 10, 0, 0, "top-right");
}

TEST(QrFinderPattern, FindsAndOrdersThePatternsOfDrawnSymbols) {
    const TBitMatrix grid = dettest::loadGrid("det_v1_M.txt");
    struct Case {
        double scale, degrees;
    };
    for (const Case& c : std::vector<Case>{{4, 0}, {3, 90}, {5, 180}, {6, 33}, {5, -120}}) {
        dettest::TPlacement place{};
        const TBitMatrix image = dettest::drawSymbol(grid, c.scale, c.degrees, 4, &place);
        std::vector<TResultPoint> recorded;
        TFinderPatternFinder finder(image, [&](const TResultPoint& p) { recorded.push_back(p); });
        const auto info = finder.find(nullptr);
        ASSERT_TRUE(info.has_value()) << c.degrees;
        double x, y;
        const double tolerance = c.scale / 2;
        // In a 21 module grid the far pattern centres lie at 21 - 3.5 = 17.5.
        place.toImage(3.5, 17.5, x, y);
        expectNear(info->bottomLeft(), x, y, tolerance, "bottom-left");
        place.toImage(3.5, 3.5, x, y);
        expectNear(info->topLeft(), x, y, tolerance, "top-left");
        place.toImage(17.5, 3.5, x, y);
        expectNear(info->topRight(), x, y, tolerance, "top-right");
        for (const TFinderPattern* p : {&info->bottomLeft(), &info->topLeft(), &info->topRight()})
            EXPECT_NEAR(p->estimatedModuleSize(), c.scale, c.scale * 0.2) << c.degrees;
        // Every candidate was reported once, when first recorded.
        EXPECT_EQ(recorded.size(), finder.possibleCenters().size());
    }
}

TEST(QrFinderPattern, TwoPatternsAreNotEnough) {
    TBitMatrix grid = dettest::loadGrid("det_v1_M.txt");
    // Wipe the bottom-left finder pattern.
    for (int y = 14; y < 21; ++y)
        for (int x = 0; x < 7; ++x) grid.setBit(x, y, false);
    const TBitMatrix image = dettest::drawSymbol(grid, 4, 0, 4);
    TFinderPatternFinder finder(image);
    THints hints;
    // Even the more thorough search must not make up a third pattern.
    hints.put(TDecodeHintType::TRY_HARDER);
    EXPECT_FALSE(finder.find(&hints).has_value());
    EXPECT_FALSE(TFinderPatternFinder(TBitMatrix(50)).find(nullptr).has_value());
}

TEST(QrFinderPattern, ChoosesThreeByModuleSize) {
    // Exactly three candidates are taken as they are, however different their sizes.
    TBitMatrix three(200);
    // The centres form a right angle at (40, 40), so the ordering is clear. The sizes 3, 4 and 5
    // tell the corners apart, which the check for 5 at the bottom-left uses.
    drawFinderPattern(three, 40, 40, 3);
    drawFinderPattern(three, 150, 40, 4);
    drawFinderPattern(three, 40, 150, 5);
    TFinderPatternFinder finderOfThree(three);
    const auto info = finderOfThree.find(nullptr);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(finderOfThree.possibleCenters().size(), 3u);
    expectNear(info->topLeft(), 40, 40, 1.5, "top-left");
    EXPECT_NEAR(info->bottomLeft().estimatedModuleSize(), 5, 0.5);

    // A fourth pattern of a far larger module size is dropped.
    const TBitMatrix grid = dettest::loadGrid("det_v1_M.txt");
    const TBitMatrix symbol = dettest::drawSymbol(grid, 4, 0, 2);
    TBitMatrix image(symbol.width() + 100, symbol.height() + 100);
    for (int y = 0; y < symbol.height(); ++y)
        for (int x = 0; x < symbol.width(); ++x) image.setBit(x, y, symbol.getBit(x, y));
    // The symbol picture is 100 pixels wide, so this pattern is centred at (145, 145) and spans 77
    // pixels, from 107 to 183. It therefore stays clear of the symbol and inside the 200 pixel
    // picture.
    drawFinderPattern(image, symbol.width() + 45, symbol.height() + 45, 11);
    TFinderPatternFinder finder(image);
    const auto best = finder.find(nullptr);
    ASSERT_TRUE(best.has_value());
    for (const TFinderPattern* p : {&best->bottomLeft(), &best->topLeft(), &best->topRight()})
        EXPECT_NEAR(p->estimatedModuleSize(), 4, 0.5);
    // The symbol is unturned at the picture's origin, so the quiet zone of 2 modules is simply
    // added: x = 78, y = 22.
    expectNear(best->topRight(), (2 + 17.5) * 4, 2 * 4 + 3.5 * 4, 1.0, "top-right");
}

// A version 3 symbol (zint, mask 0) whose data hold a finder-like pattern as far from the top-left
// and top-right patterns as the bottom-left one is: the one pass takes it for the third pattern
// and stops before the real one; chosen by how they lie, the three real ones are taken, at any turn.
TEST(QrFinderPattern, DecoyInTheDataGivesWayToTheRealThird) {
    const TBitMatrix grid = dettest::loadGrid("det_v3_mask0_decoy.txt");
    THints hints;
    hints.put(TDecodeHintType::TRY_HARDER);
    {
        dettest::TPlacement place{};
        const TBitMatrix image = dettest::drawSymbol(grid, 4, 0, 10, &place);
        const auto info = TFinderPatternFinder(image).find(&hints);
        ASSERT_TRUE(info.has_value());
        double x, y;
        // Version 3 has 29 modules per side, hence 29 - 3.5 = 25.5. The distance of 8 pixels
        // required below is two modules at this scale.
        place.toImage(3.5, 25.5, x, y); // the real bottom-left pattern is not among the three
        for (const TFinderPattern* p : {&info->bottomLeft(), &info->topLeft(), &info->topRight()})
            EXPECT_GT(std::hypot(p->x() - x, p->y() - y), 8.0);
    }
    // TRY_HARDER stays set, so the geometry hint is the only difference from the search above.
    hints.put(TDecodeHintType::QR_FINDER_GEOMETRY);
    for (const double degrees : {0.0, 90.0, 180.0, 33.0, -120.0}) {
        // Adds the turn to the message of a failing check in this round, since expectNear itself
        // names only the corner.
        SCOPED_TRACE(degrees);
        dettest::TPlacement place{};
        const TBitMatrix image = dettest::drawSymbol(grid, 4, degrees, 10, &place);
        const auto info = TFinderPatternFinder(image).find(&hints);
        ASSERT_TRUE(info.has_value());
        double x, y;
        place.toImage(3.5, 25.5, x, y);
        expectNear(info->bottomLeft(), x, y, 2.0, "bottom-left");
        place.toImage(3.5, 3.5, x, y);
        expectNear(info->topLeft(), x, y, 2.0, "top-left");
        place.toImage(25.5, 3.5, x, y);
        expectNear(info->topRight(), x, y, 2.0, "top-right");
    }
}
