// The Aztec locator and reader: sampled grids against the encoder's module matrices (turned,
// mirrored, warped, at an odd angle, small modules), the mode message at its correction limit and
// past it, and pictures through the public entry point (compact, full range, rune, two symbols,
// symbols of other kinds that must give none).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "barcode/Aztec/AztecLocator.h"
#include "barcode/Aztec/AztecReader.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;
using namespace barcode::aztec;

namespace {

// A zint --dump module matrix: one row of hex digits per line, the first `rows` bits of each.
TBitMatrix loadDump(const std::string& name) {
    std::ifstream file(std::string(TEST_DATA_DIR) + "/aztec/locate/" + name + ".txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        if (!line.empty()) lines.push_back(line);
    }
    const int side = static_cast<int>(lines.size());
    TBitMatrix bits(std::max(side, 1));
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const char digit = lines[static_cast<size_t>(row)][static_cast<size_t>(col / 4)];
            const int value = std::stoi(std::string(1, digit), nullptr, 16);
            if (value >> (3 - col % 4) & 1) bits.setBit(col, row, true);
        }
    return bits;
}

struct TPoint {
    double x;
    double y;
};

// The symbol drawn into a width x height view with its corners TL, TR, BR, BL (as it reads) at
// `corners`: each pixel takes the module under its centre.
TBitMatrix draw(const TBitMatrix& modules, int width, int height, const std::array<TPoint, 4>& corners) {
    const double n = modules.width();
    const std::array<std::array<double, 4>, 4> pairs{{{0, 0, corners[0].x, corners[0].y},
                                                      {n, 0, corners[1].x, corners[1].y},
                                                      {n, n, corners[2].x, corners[2].y},
                                                      {0, n, corners[3].x, corners[3].y}}};
    const auto forward = THomography::fit(pairs);
    const auto back = forward ? forward->inverse() : std::nullopt;
    TBitMatrix image(width, height);
    if (!back) return image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double u = 0;
            double v = 0;
            if (!back->map(x + 0.5, y + 0.5, u, v) || u < 0 || v < 0 || u >= n || v >= n) continue;
            if (modules.getBit(static_cast<int>(u), static_cast<int>(v))) image.setBit(x, y, true);
        }
    return image;
}

// The corners of a square of `side` pixels at (left, top), turned `degrees` about its centre.
std::array<TPoint, 4> square(double left, double top, double side, double degrees) {
    const double cx = left + side / 2;
    const double cy = top + side / 2;
    const double a = degrees * std::acos(-1.0) / 180;
    std::array<TPoint, 4> out{};
    const std::array<TPoint, 4> at{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    for (size_t i = 0; i < 4; ++i) {
        const double x = at[i].x * side / 2;
        const double y = at[i].y * side / 2;
        out[i] = {cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a)};
    }
    return out;
}

std::array<TPoint, 4> mirrored(std::array<TPoint, 4> c) {
    std::swap(c[0], c[1]);
    std::swap(c[2], c[3]);
    return c;
}

} // namespace

// The grid the locator samples is the encoder's matrix, module for module, however the symbol
// lies: turned a quarter or an odd angle, mirrored, under perspective, at 1.6 pixels a module.
TEST(AztecLocator, SamplesTheEncodersGrid) {
    struct TCase {
        const char* name;
        const char* dump;
        bool compact;
        int layers;
        double module;
        double degrees;
        bool mirror;
        double warp; // the bottom-right corner pulled inwards by this share of the side
    };
    const TCase cases[] = {
        {"compact upright", "compact3", true, 3, 4, 0, false, 0},
        {"compact quarter turn", "compact3", true, 3, 4, 90, false, 0},
        {"compact mirrored odd angle", "compact3", true, 3, 3, 205, true, 0},
        {"compact warped", "compact3", true, 3, 4, 12, false, 0.12},
        {"compact small modules", "compact3", true, 3, 2, 0, false, 0},
        {"full upright", "full5", false, 5, 3, 0, false, 0},
        {"full half turn mirrored", "full5", false, 5, 3, 180, true, 0},
        {"full warped", "full5", false, 5, 3, 41, false, 0.1},
        {"full 23 layers odd angle", "full23", false, 23, 3, 17, false, 0},
        {"full 23 layers warped", "full23", false, 23, 3.5, 300, true, 0.08},
        {"full 23 layers small modules", "full23", false, 23, 2, 0, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitMatrix modules = loadDump(c.dump);
        const double side = modules.width() * c.module;
        // Module edges on pixel edges, so that every module is drawn whole.
        const int margin = static_cast<int>(side / 4) + 10;
        const int canvas = static_cast<int>(std::ceil(side)) + 2 * margin;
        auto corners = square(margin, margin, side, c.degrees);
        corners[2].x += (corners[0].x - corners[2].x) * c.warp;
        corners[2].y += (corners[0].y - corners[2].y) * c.warp;
        if (c.mirror) corners = mirrored(corners);
        const TBitMatrix image = draw(modules, canvas, canvas, corners);

        // Reference grid crossings may look like a bullseye at first sight; the core is the one
        // at the middle of the picture.
        auto centres = findBullseyes(image);
        ASSERT_FALSE(centres.empty());
        const auto off = [&](const TBullseyeCentre& b) { return std::hypot(b.x - canvas / 2.0, b.y - canvas / 2.0); };
        std::sort(centres.begin(), centres.end(), [&](const auto& a, const auto& b) { return off(a) < off(b); });
        EXPECT_LT(off(centres[0]), c.module);
        const auto core = readCore(image, centres[0], false);
        ASSERT_TRUE(core.has_value());
        EXPECT_EQ(core->compact, c.compact);
        EXPECT_EQ(core->mode.layers, c.layers);
        EXPECT_EQ(core->mode.corrections, 0);
        const auto sampled = sampleSymbol(image, *core, 0);
        ASSERT_TRUE(sampled.has_value());
        int differ = 0;
        for (int y = 0; y < modules.height(); ++y)
            for (int x = 0; x < modules.width(); ++x)
                differ += sampled->symbol.bits.getBit(x, y) != modules.getBit(x, y);
        EXPECT_EQ(differ, 0);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(sampled->corners[i].x(), corners[i].x, 1.5) << "corner " << i;
            EXPECT_NEAR(sampled->corners[i].y(), corners[i].y, 1.5) << "corner " << i;
        }
        const auto reads = TAztecReader().read(image, {});
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].details.layers, c.layers);
    }
}

// The mode message corrects up to half its check words (compact 2 of 5, full range 3 of 6);
// one word more and the symbol is not read, never misread.
TEST(AztecLocator, ModeMessageAtTheCorrectionLimitAndPastIt) {
    const struct {
        const char* dump;
        bool compact;
        int limit;
        const char* text;
    } cases[] = {
        {"compact3", true, 2, "compact, three layers"},
        {"full5", false, 3, "full range, five layers: grid crossings at 16"},
    };
    for (const auto& c : cases) {
        const TBitMatrix clean = loadDump(c.dump);
        const int half = (clean.width() - 1) / 2;
        const auto positions = modeMessagePositions(c.compact);
        ASSERT_EQ(positions.size(), c.compact ? 28u : 40u);
        for (int errors : {c.limit, c.limit + 1}) {
            SCOPED_TRACE(std::string(c.dump) + " with " + std::to_string(errors) + " wrong words");
            TBitMatrix modules = clean;
            // One bit of every other word, the data words among them.
            for (int word = 0; word < errors; ++word) {
                const auto& p = positions[static_cast<size_t>(word) * 8 + 1];
                modules.flip(p[0] + half, p[1] + half);
            }
            const double side = modules.width() * 4.0;
            const int canvas = static_cast<int>(side) + 40;
            const TBitMatrix image = draw(modules, canvas, canvas, square(20, 20, side, 0));
            const auto reads = TAztecReader().read(image, {});
            if (errors <= c.limit) {
                ASSERT_EQ(reads.size(), 1u);
                EXPECT_EQ(reads[0].decoded.Text, c.text);
                const auto core = readCore(image, findBullseyes(image).at(0), false);
                ASSERT_TRUE(core.has_value());
                EXPECT_EQ(core->mode.corrections, errors);
            } else {
                EXPECT_TRUE(reads.empty());
            }
        }
    }
}

// Views of noise and of plain bars hold no bullseye.
TEST(AztecLocator, NoiseGivesNothing) {
    std::mt19937 random(7);
    for (int density : {20, 50, 80}) {
        TBitMatrix image(300, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (static_cast<int>(random() % 100) < density) image.setBit(x, y, true);
        EXPECT_TRUE(TAztecReader().read(image, {}).empty()) << density;
    }
    TBitMatrix bars(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x / 3) % 2 == 0) bars.setBit(x, y, true);
    EXPECT_TRUE(findBullseyes(bars).empty());
}

namespace {

std::vector<Symbol> scanPicture(const std::string& name) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/aztec/pictures/" + name);
    ScanOptions options;
    options.formats = {Format::Aztec};
    return scan(image.view(), options);
}

} // namespace

TEST(AztecScan, ReadsEachPictureOnce) {
    const struct {
        const char* file;
        const char* text;
        int layers;
        bool compact;
        bool rune;
        TPoint topLeft; // where the symbol's own top-left corner lies in the picture
    } cases[] = {
        {"compact2.png", "LOCATE ME", 2, true, false, {16, 16}},
        {"full3.png", "small modules", 3, false, false, {16, 16}}, // 2 pixels a module
        {"full9.png", "full range, nine layers: the grid lines keep it on track", 9, false, false, {16, 16}},
        {"full9_rot33.png", "full range, nine layers: the grid lines keep it on track", 9, false, false, {110, 24}},
        {"mirrored_persp.png", "mirrored and warped compact symbol", 4, true, false, {119, 12}},
        {"rune200.png", "200", 0, true, true, {82, 16}},              // turned a quarter clockwise
        {"blurred.png", "blurred compact", 3, true, false, {18, 18}}, // the centre module thinned
        {"noisy_blurred.png",
         "st3 11 123456789101112131415161718192021222324252627282930313233",
         4,
         true,
         false,
         {30, 15.4}}, // turned 12 degrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto symbols = scanPicture(c.file);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].format, Format::Aztec);
        EXPECT_EQ(symbols[0].text, c.text);
        EXPECT_EQ(symbols[0].layers, c.layers);
        EXPECT_EQ(symbols[0].compact, c.compact);
        EXPECT_EQ(symbols[0].rune, c.rune);
        ASSERT_EQ(symbols[0].points.size(), 4u);
        EXPECT_NEAR(symbols[0].points[0].x, c.topLeft.x, 2.5);
        EXPECT_NEAR(symbols[0].points[0].y, c.topLeft.y, 2.5);
    }
}

TEST(AztecScan, ReadsBothSymbolsOfAPicture) {
    std::vector<std::string> texts;
    for (const Symbol& s : scanPicture("two_symbols.png")) texts.push_back(s.text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"left symbol", "right symbol, full range"}));
}

// MaxiCode's rings and QR's finders are not a bullseye.
TEST(AztecScan, OtherMatrixSymbolsGiveNone) { EXPECT_TRUE(scanPicture("none.png").empty()); }
