#include <gtest/gtest.h>

#include <algorithm>

#include "barcode/Thorough/Stages.h"

using namespace barcode;

namespace {

Symbol sighting(Format format, std::string text, std::vector<Point> points) {
    Symbol symbol;
    symbol.format = format;
    symbol.text = std::move(text);
    symbol.points = std::move(points);
    return symbol;
}

} // namespace

// Many scan lines across one barcode, at different heights and angles, are one symbol; the same
// code printed twice, apart, is two.
TEST(MergeSymbols, OneSymbolSeenManyTimesIsKeptOnce) {
    std::vector<Symbol> sightings;
    for (int row = 100; row <= 220; row += 10)
        sightings.push_back(sighting(Format::Ean13, "5012345678900", {{50, float(row)}, {250, float(row) + 8}}));
    sightings.push_back(sighting(Format::Ean13, "5012345678900", {{600, 150}, {800, 150}}));   // a second copy
    sightings.push_back(sighting(Format::Code128, "5012345678900", {{300, 160}, {500, 160}})); // another symbol
    const std::vector<Symbol> merged = mergeSymbols(sightings);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].format, Format::Ean13);
    EXPECT_EQ(merged[0].points.front(), (Point{50, 100}));
    EXPECT_EQ(merged[1].format, Format::Code128);
    EXPECT_EQ(merged[2].points.front(), (Point{600, 150}));
}

TEST(MergeSymbols, TopToBottomThenLeftToRight) {
    const auto square = [](float x, float y) {
        return std::vector<Point>{{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}};
    };
    const std::vector<Symbol> merged = mergeSymbols({
        sighting(Format::DataMatrix, "row2-right", square(300, 205)),
        sighting(Format::DataMatrix, "row1-right", square(300, 10)),
        sighting(Format::DataMatrix, "row2-left", square(20, 200)),
        sighting(Format::DataMatrix, "row1-left", square(20, 18)),
        sighting(Format::DataMatrix, "row1-middle", square(150, 0)),
    });
    std::vector<std::string> order;
    order.reserve(merged.size());
    for (const Symbol& s : merged) order.push_back(s.text);
    EXPECT_EQ(order, (std::vector<std::string>{"row1-left", "row1-middle", "row1-right", "row2-left", "row2-right"}));
}

// A line across the modules of a two-dimensional symbol can decode as a one-dimensional one; a
// read that lies wholly inside a QR code or Data Matrix found in the same picture is dropped, one
// that reaches outside it (a real barcode beside it) is kept.
TEST(DropReadsInsideMatrices, DropsOnlyReadsWhollyInside) {
    // A QR code whose finder centres are (100, 100), (200, 100) and (100, 200): the symbol reaches
    // about 25 pixels past them.
    const Symbol qr = sighting(Format::QrCode, "qr", {{100, 200}, {100, 100}, {200, 100}});
    const Symbol dm = sighting(Format::DataMatrix, "dm", {{400, 100}, {400, 200}, {500, 200}, {500, 100}});
    const struct {
        std::vector<Point> points;
        bool kept;
    } cases[] = {
        {{{110, 150}, {190, 160}}, false}, // across the QR code's modules
        {{{80, 210}, {220, 90}}, false},   // corner to corner, near its edges
        {{{150, 150}, {300, 150}}, true},  // leaves the QR code
        {{{410, 150}, {490, 150}}, false}, // inside the Data Matrix
        {{{300, 150}, {380, 150}}, true},  // between the two
    };
    for (const auto& c : cases) {
        const std::vector<Symbol> kept = dropReadsInsideMatrices({qr, dm, sighting(Format::Code128, "0665", c.points)});
        const bool found = std::any_of(kept.begin(), kept.end(), [](const Symbol& s) { return s.text == "0665"; });
        EXPECT_EQ(found, c.kept) << c.points[0].x << "," << c.points[0].y;
        EXPECT_EQ(kept.size(), c.kept ? 3u : 2u); // the two-dimensional symbols always stay
    }
}
