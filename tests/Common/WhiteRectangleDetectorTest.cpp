#include <gtest/gtest.h>

#include "barcode/Common/Detector/WhiteRectangleDetector.h"

using namespace barcode;

namespace {

TBitMatrix squareImage(int width, int height, int left, int top, int size) {
    TBitMatrix image(width, height);
    image.setRegion(left, top, size, size);
    return image;
}

} // namespace

TEST(WhiteRectangleDetectorTest, NeedsRoomForTheInitialBox) {
    EXPECT_FALSE(TWhiteRectangleDetector::create(nullptr));
    const TBitMatrix narrow(10, 40), low(40, 10), smallest(11, 11);
    EXPECT_FALSE(TWhiteRectangleDetector::create(&narrow));
    EXPECT_FALSE(TWhiteRectangleDetector::create(&low));
    EXPECT_TRUE(TWhiteRectangleDetector::create(&smallest));
    // A box of 20 around (5, 20) starts left of the picture.
    const TBitMatrix wide(60, 60);
    EXPECT_FALSE(TWhiteRectangleDetector::create(&wide, 20, 5, 20));
    EXPECT_TRUE(TWhiteRectangleDetector::create(&wide, 20, 10, 20));
}

TEST(WhiteRectangleDetectorTest, FindsNothingWithoutAnEnclosedBlackObject) {
    const TBitMatrix white(50, 50);
    EXPECT_TRUE(TWhiteRectangleDetector::create(&white)->detect().empty());
    // The object touches the bottom border, so the bottom side runs out of the picture.
    const TBitMatrix touching = squareImage(50, 50, 15, 15, 35);
    EXPECT_TRUE(TWhiteRectangleDetector::create(&touching)->detect().empty());
}

TEST(WhiteRectangleDetectorTest, CornersOfACentredSquareMoveOnePixelInside) {
    struct Case {
        int width, height, left, top, size;
    };
    for (const Case& c : std::vector<Case>{{40, 40, 10, 10, 20}, {80, 60, 20, 12, 36}, {41, 45, 5, 6, 30}}) {
        SCOPED_TRACE(c.size);
        const TBitMatrix image = squareImage(c.width, c.height, c.left, c.top, c.size);
        const auto points = TWhiteRectangleDetector::create(&image)->detect();
        ASSERT_EQ(points.size(), 4u);
        const float l = static_cast<float>(c.left), t = static_cast<float>(c.top);
        const float r = static_cast<float>(c.left + c.size - 1), b = static_cast<float>(c.top + c.size - 1);
        // Top-left, bottom-left, top-right, bottom-right, each one pixel diagonally inside.
        EXPECT_EQ(points[0], TResultPoint(l + 1, t + 1));
        EXPECT_EQ(points[1], TResultPoint(l + 1, b - 1));
        EXPECT_EQ(points[2], TResultPoint(r - 1, t + 1));
        EXPECT_EQ(points[3], TResultPoint(r - 1, b - 1));
    }
}

TEST(WhiteRectangleDetectorTest, GrowsPastSeparateBlackPartsUntilAllSidesAreWhite) {
    // A frame whose inside is white and a detached dot that touches the frame's bounding box
    // only after the box has grown: the box must take in both.
    TBitMatrix image(60, 60);
    image.setRegion(20, 20, 20, 2); // top bar
    image.setRegion(20, 38, 20, 2); // bottom bar
    image.setRegion(20, 20, 2, 20); // left bar
    image.setRegion(38, 20, 2, 20); // right bar
    image.setRegion(45, 44, 2, 2);  // dot beyond the bottom-right corner, diagonal gap
    image.setRegion(40, 40, 5, 4);  // bridge from the frame to the dot
    const auto points = TWhiteRectangleDetector::create(&image)->detect();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], TResultPoint(21, 21));
    EXPECT_EQ(points[3], TResultPoint(45, 44));
}
