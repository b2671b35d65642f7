/*
 * Checks how bitmaps and raw pixel layouts become one grey byte per pixel, and how the sources
 * derived from them behave. Bitmaps and raw bytes weigh colours differently: pure red gives 54
 * from a bitmap but 76 from raw RGB24. Rotation, crop and inversion return further sources and
 * leave the pixels of the first one unchanged.
 */
#include <gtest/gtest.h>

#include <climits>

#include "barcode/Common/Exceptions.h"
#include "barcode/Model/InvertedLuminanceSource.h"
#include "barcode/Model/RGBLuminanceSource.h"

using namespace barcode;

TEST(LuminanceSource, GreyFromBitmap) {
    TBitmap bitmap(5, 1);
    // Scan lines hold blue, green, red, so {0, 0, 255} is red and gives 54, while {0, 255, 0} is
    // green and gives 182.
    const uint8_t bgr[5][3] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0}};
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c) bitmap.scanLine(0)[i * 3 + c] = bgr[i][c];
    auto source = TRGBLuminanceSource::createFromBitmap(bitmap, 5, 1);
    EXPECT_EQ(source->matrix(), (std::vector<uint8_t>{255, 0, 128, 54, 182}));
}

TEST(LuminanceSource, RawLayouts) {
    struct Case {
        std::vector<uint8_t> bytes;
        int width;
        TBitmapFormat format;
        std::vector<uint8_t> expected;
    };
    // With Unknown the format follows from the whole bytes per pixel: 5 bytes over 2 pixels make
    // 2, and 7 make 3. The 16-bit pixels are read low byte first, 0x7FFF as white and 0x8000 as
    // black. Alpha blends towards white, so a fully transparent black pixel gives 254, not 0.
    const std::vector<Case> cases = {
        {{0xFF, 0x7F, 0x00, 0x80}, 2, TBitmapFormat::RGB565, {255, 0}},
        {{0xFF, 0x7F, 0x00, 0x80, 0x11}, 2, TBitmapFormat::Unknown, {255, 0}}, // 5 bytes: RGB565
        {{255, 0, 0, 0, 0, 255, 7}, 2, TBitmapFormat::Unknown, {76, 28}},      // 7 bytes: RGB24
        {{0, 0, 255, 255, 0, 0}, 2, TBitmapFormat::BGR24, {76, 28}},
        {{9, 200}, 2, TBitmapFormat::Gray8, {9, 200}},
        {{0, 0, 0, 0, 255, 255, 255, 255}, 2, TBitmapFormat::RGBA32, {254, 254}}, // transparent, opaque white
        {{255, 0, 0, 0, 0, 0, 0, 0}, 2, TBitmapFormat::ARGB32, {0, 254}},
    };
    for (const Case& c : cases) {
        TRGBLuminanceSource source(c.bytes, c.width, 1, c.format);
        EXPECT_EQ(source.matrix(), c.expected);
    }
    try {
        TRGBLuminanceSource source(std::vector<uint8_t>(10), 2, 1, TBitmapFormat::Unknown);
        ADD_FAILURE();
    } catch (const EArgumentError& e) {
        EXPECT_STREQ(e.what(), "The bitmap format could not be determined. Please specify the correct value.");
    }
}

TEST(LuminanceSource, RowsCropRotateInvert) {
    auto source = TRGBLuminanceSource::fromLuminances({1, 2, 3, 4, 5, 6}, 3, 2);
    std::vector<uint8_t> row(5, 99);
    const uint8_t* p = source->getRow(1, row);
    EXPECT_EQ(p, row.data());
    EXPECT_EQ(row, (std::vector<uint8_t>{4, 5, 6, 99, 99}));

    auto rotated = source->rotateCounterClockwise();
    EXPECT_EQ(rotated->width(), 2);
    EXPECT_EQ(rotated->height(), 3);
    // The rightmost column 3, 6 becomes the top row.
    EXPECT_EQ(rotated->matrix(), (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));

    auto cropped = source->crop(1, 0, 2, 2);
    EXPECT_EQ(cropped->matrix(), (std::vector<uint8_t>{2, 3, 5, 6}));
    EXPECT_THROW(source->crop(2, 0, 2, 1), EArgumentError);
    // Adding the offset 1 to INT_MAX would overflow int, so the bounds check must not rely on that
    // sum.
    EXPECT_THROW(source->crop(1, 0, INT_MAX, 1), EArgumentError);
    EXPECT_THROW(source->crop(0, 1, 1, INT_MAX), EArgumentError);

    auto inverted = source->invert();
    EXPECT_EQ(inverted->matrix(), (std::vector<uint8_t>{254, 253, 252, 251, 250, 249}));
    EXPECT_EQ(&inverted->matrix(), &inverted->matrix());
    // Inverting twice gives back the original source object, not a second wrapper around it.
    EXPECT_EQ(inverted->invert(), source);
    std::vector<uint8_t> invertedRow;
    EXPECT_EQ(inverted->getRow(0, invertedRow)[2], 252);
    EXPECT_TRUE(inverted->rotateSupported());
    EXPECT_FALSE(inverted->inversionSupported());
    EXPECT_THROW(inverted->rotateCounterClockwise45(), ENotImplemented);
}
