#include <gtest/gtest.h>

#include <array>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"

using namespace barcode;

namespace {
std::shared_ptr<TRGBLuminanceSource> uniform(int width, int height, uint8_t value) {
    return TRGBLuminanceSource::fromLuminances(std::vector<uint8_t>(static_cast<size_t>(width * height), value), width,
                                               height);
}
} // namespace

TEST(GlobalHistogramBinarizer, BlackPoint) {
    std::array<int, 32> buckets{};
    buckets[31] = 100; // uniform white row: the second peak falls back to bucket 0
    EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), 168);
    buckets = {};
    buckets[2] = 100; // single bucket too close to bucket 0
    EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), -1);
    buckets = {};
    buckets[5] = 50, buckets[7] = 50; // luminances 40 and 56: two buckets apart
    EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), -1);
    buckets = {};
    buckets[5] = 50, buckets[8] = 50; // three buckets apart: a valley exists
    EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), 7 << 3);
}

TEST(GlobalHistogramBinarizer, RowsAreSharpenedAndThresholded) {
    std::vector<uint8_t> pixels(20, 220);
    for (int x = 8; x < 12; ++x) pixels[static_cast<size_t>(x)] = 20;
    pixels[0] = pixels[19] = 20; // the edge pixels are never set
    TGlobalHistogramBinarizer binarizer(TRGBLuminanceSource::fromLuminances(pixels, 20, 1));
    TBitArray row(30);
    ASSERT_TRUE(binarizer.getBlackRow(0, row));
    EXPECT_EQ(row.size(), 30);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(row.getBit(x), x >= 8 && x < 12) << x;

    TGlobalHistogramBinarizer flat(uniform(20, 1, 10));
    EXPECT_FALSE(flat.getBlackRow(0, row));
    EXPECT_TRUE(row.isRange(0, 30, false));
}

TEST(HybridBinarizer, MatrixNeedsFortyPixels) {
    TBinaryBitmap small(std::make_unique<THybridBinarizer>(uniform(39, 400, 255)));
    EXPECT_EQ(small.blackMatrix(), nullptr);
    TBitArray row;
    EXPECT_TRUE(small.getBlackRow(0, row)); // rows still binarize

    TBinaryBitmap white(std::make_unique<THybridBinarizer>(uniform(40, 40, 255)));
    const TBitMatrix* matrix = white.blackMatrix();
    ASSERT_NE(matrix, nullptr);
    EXPECT_TRUE(matrix->getEnclosingRectangle().empty());
    EXPECT_EQ(white.blackMatrix(), matrix); // computed once
}

TEST(HybridBinarizer, DarkSquareOnWhite) {
    // 41 wide: six block columns, the last one moved back to overlap the fifth.
    const int width = 41, height = 48;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 230);
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 40; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 30;
    TBinaryBitmap image(std::make_unique<THybridBinarizer>(TRGBLuminanceSource::fromLuminances(pixels, width, height)));
    const TBitMatrix* matrix = image.blackMatrix();
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->getEnclosingRectangle(), (std::vector<int>{16, 16, 23, 15}));
}

TEST(BinaryBitmap, RotationAndNullArguments) {
    auto source = TRGBLuminanceSource::fromLuminances({0, 255, 255, 255, 255, 255}, 3, 2);
    TBinaryBitmap image(std::make_unique<THybridBinarizer>(source));
    ASSERT_TRUE(image.rotateSupported());
    auto rotated = image.rotateCounterClockwise();
    EXPECT_EQ(rotated->width(), 2);
    EXPECT_EQ(rotated->height(), 3);
    EXPECT_THROW(TBinaryBitmap(nullptr), EArgumentError);
    EXPECT_THROW(THybridBinarizer(nullptr), EArgumentError);
}

// Rows come from the binary bitmap as the binarizer makes them, however often they are asked for
// and whatever the caller did to an earlier copy.
TEST(BinaryBitmap, RepeatedRowRequestsGiveTheBinarizersRow) {
    const int width = 40, height = 3;
    // Row 0: one dark bar on white; rows 1 and 2 uniformly dark, too flat for a black point.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 10);
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(x)] = x >= 10 && x < 14 ? 20 : 220;
    const auto source = TRGBLuminanceSource::fromLuminances(pixels, width, height);
    TGlobalHistogramBinarizer reference(source);
    TBitArray expected(width);
    ASSERT_TRUE(reference.getBlackRow(0, expected));

    TBinaryBitmap image(std::make_unique<THybridBinarizer>(source));
    TBitArray first(width);
    ASSERT_TRUE(image.getBlackRow(0, first));
    EXPECT_EQ(first.bits(), expected.bits());
    first.reverse(); // the readers reverse their copy in place
    TBitArray again(width);
    ASSERT_TRUE(image.getBlackRow(0, again));
    EXPECT_EQ(again.bits(), expected.bits());

    // A longer row keeps its length with nothing set past the picture; a shorter one is replaced.
    TBitArray longer(100);
    longer.setRange(0, 100);
    ASSERT_TRUE(image.getBlackRow(0, longer));
    EXPECT_EQ(longer.size(), 100);
    for (int x = 0; x < 100; ++x) EXPECT_EQ(longer.getBit(x), x >= 10 && x < 14) << x;
    TBitArray shorter(5);
    ASSERT_TRUE(image.getBlackRow(0, shorter));
    EXPECT_EQ(shorter.size(), width);

    // A flat row has no black point, the first time and every time after; its bits are cleared.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TBitArray flat(width);
        flat.setRange(0, width);
        EXPECT_FALSE(image.getBlackRow(1, flat));
        EXPECT_TRUE(flat.isRange(0, width, false));
    }
    // Rows outside the picture are refused.
    TBitArray outside(width);
    EXPECT_THROW(image.getBlackRow(height, outside), EArgumentError);
    EXPECT_THROW(image.getBlackRow(-1, outside), EArgumentError);
}
