#include <gtest/gtest.h>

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
