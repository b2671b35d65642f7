#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "barcode/Model/DefaultGridSampler.h"
#include "barcode/Common/Exceptions.h"

using namespace barcode;

namespace {

// A deterministic module pattern.
bool moduleAt(int i, int j) { return ((i * 7 + j * 13 + i * j) % 5) < 2; }

// The modules of a dimension×dimension grid drawn with `moduleSize` pixels each, `margin` pixels from the corner.
TBitMatrix drawGrid(int dimension, int moduleSize, int margin, int imageSize) {
    TBitMatrix image(imageSize, imageSize);
    for (int j = 0; j < dimension; ++j)
        for (int i = 0; i < dimension; ++i)
            if (moduleAt(i, j))
                image.setRegion(margin + i * moduleSize, margin + j * moduleSize, moduleSize, moduleSize);
    return image;
}

} // namespace

TEST(DefaultGridSamplerTest, NonPositiveDimensionsGiveNothing) {
    const TBitMatrix image(10, 10);
    const auto identity = TPerspectiveTransform::squareToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1);
    EXPECT_FALSE(TDefaultGridSampler::sampleGrid(image, 0, 5, identity));
    EXPECT_FALSE(TDefaultGridSampler::sampleGrid(image, 5, 0, identity));
    EXPECT_FALSE(TDefaultGridSampler::sampleGrid(image, -3, 5, identity));
}

TEST(DefaultGridSamplerTest, SamplesAnAxisAlignedGrid) {
    const int dimension = 21, moduleSize = 5, margin = 10;
    const TBitMatrix image = drawGrid(dimension, moduleSize, margin, 125);
    const float far = static_cast<float>(margin + dimension * moduleSize);
    const auto bits =
        TDefaultGridSampler::sampleGrid(image, dimension, dimension, 0, 0, dimension, 0, dimension, dimension, 0,
                                        dimension, margin, margin, far, margin, far, far, margin, far);
    ASSERT_TRUE(bits);
    ASSERT_EQ(bits->width(), dimension);
    ASSERT_EQ(bits->height(), dimension);
    for (int j = 0; j < dimension; ++j)
        for (int i = 0; i < dimension; ++i) EXPECT_EQ(bits->getBit(i, j), moduleAt(i, j)) << i << "," << j;
}

TEST(DefaultGridSamplerTest, EachModuleReadsThePixelUnderItsCentre) {
    // A perspective view of a rectangular grid; every module must equal the pixel under its
    // transformed centre.
    TBitMatrix image(200, 180);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x / 3 + y / 4 + x * y) % 3 == 0) image.setBit(x, y, true);
    const int dimensionX = 25, dimensionY = 17;
    const auto scaled = TPerspectiveTransform::quadrilateralToQuadrilateral(
        0, 0, dimensionX, 0, dimensionX, dimensionY, 0, dimensionY, 12, 8, 190, 20, 170, 172, 5, 150);
    const auto bits = TDefaultGridSampler::sampleGrid(image, dimensionX, dimensionY, scaled);
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits->width(), dimensionX);
    EXPECT_EQ(bits->height(), dimensionY);
    for (int j = 0; j < dimensionY; ++j)
        for (int i = 0; i < dimensionX; ++i) {
            std::array<float, 2> centre{static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f};
            scaled.transformPoints(centre);
            const bool expected =
                image.getBit(static_cast<int>(std::floor(centre[0])), static_cast<int>(std::floor(centre[1])));
            ASSERT_EQ(bits->getBit(i, j), expected) << i << "," << j;
        }
}

TEST(DefaultGridSamplerTest, NudgesOnlyPointsJustOutside) {
    const TBitMatrix image(10, 8);
    struct Case {
        std::vector<float> points, nudged;
        bool ok;
    };
    const std::vector<Case> cases{
        // One pixel left of column 0 and at column `width` are moved onto the border.
        {{-0.5f, 3, 2, 3, 5, 3, 10.5f, 3}, {0, 3, 2, 3, 5, 3, 9, 3}, true},
        // The same for rows.
        {{3, -0.5f, 3, 2, 3, 8.9f}, {3, 0, 3, 2, 3, 7}, true},
        // Both coordinates of one point.
        {{-1, 8, 4, 4}, {0, 7, 4, 4}, true},
        // Two pixels out fails.
        {{-1.5f, 3, 5, 3}, {}, false},
        {{5, 3, 11, 3}, {}, false},
        {{5, 3, 5, -1.01f}, {}, false},
        // Only the runs at the ends are examined: the inner point stays outside.
        {{-0.5f, 0, 5, 0, -0.5f, 0, 5, 0}, {0, 0, 5, 0, -0.5f, 0, 5, 0}, true},
        {{-0.5f, 0, 5, 0, -9, 0, 5, 0}, {0, 0, 5, 0, -9, 0, 5, 0}, true},
        // A run of nudged points at the start continues until one needs no nudging.
        {{-0.5f, 0, -0.2f, 1, -5, 1, 5, 5}, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<float> points = c.points;
        EXPECT_EQ(TDefaultGridSampler::nudgeBorderPoints(image, points), c.ok);
        if (c.ok) {
            EXPECT_EQ(points, c.nudged);
        }
    }
}

TEST(DefaultGridSamplerTest, GridJustLeftOfTheImageIsNudged) {
    TBitMatrix image(40, 40);
    image.setRegion(0, 0, 1, 40); // column 0 black
    const int dimension = 4;
    // Module centres x = i + 0.5 are shifted so that the first column lands at `shift` + 0.5.
    for (float shift : {-1.0f, -2.0f}) {
        const TPerspectiveTransform translate(1, 0, shift, 0, 1, 5, 0, 0, 1);
        const auto bits = TDefaultGridSampler::sampleGrid(image, dimension, dimension, translate);
        if (shift == -1.0f) {
            ASSERT_TRUE(bits);
            for (int j = 0; j < dimension; ++j) {
                EXPECT_TRUE(bits->getBit(0, j)); // read from column 0
                EXPECT_TRUE(bits->getBit(1, j)); // floor(0.5) = 0
                EXPECT_FALSE(bits->getBit(2, j));
            }
        } else {
            EXPECT_FALSE(bits);
        }
    }
}

TEST(DefaultGridSamplerTest, PointsInsideARowThatLeaveTheImageReadWhite) {
    TBitMatrix image(20, 20);
    image.setRegion(0, 0, 20, 20);
    // Module centres x = 0.5 .. 4.5 map to x = 15 * (i + 0.5) - 7.5 over a 20-pixel image:
    // the first point sits inside, later ones far outside on the right.
    const TPerspectiveTransform stretch(15, 0, -7.5f, 0, 1, 0, 0, 0, 1);
    // The last point is examined by the backward pass and fails.
    EXPECT_FALSE(TDefaultGridSampler::sampleGrid(image, 5, 3, stretch));
    // x' = (10x - 14) / (x - 2) and y' = 5 keep the row's ends inside (x' = 6 and 12.4) while
    // the centres next to the pole at x = 2 land outside (x' = -2 and 22): those read white.
    const TPerspectiveTransform pole(10, 0, -14, 5, 0, -10, 1, 0, -2);
    const auto bits = TDefaultGridSampler::sampleGrid(image, 5, 1, pole);
    ASSERT_TRUE(bits);
    const std::vector<bool> expected{true, false, false, true, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bits->getBit(i, 0), expected[static_cast<size_t>(i)]) << i;
}

TEST(DefaultGridSamplerTest, ArithmeticFaultsEscape) {
    const TBitMatrix image(10, 10);
    // Denominator zero along x = 1.5.
    const TPerspectiveTransform vanishing(1, 0, 0, 0, 1, 0, -2, 0, 3);
    EXPECT_THROW(TDefaultGridSampler::sampleGrid(image, 3, 3, vanishing), EArithmeticError);
}
