#include <gtest/gtest.h>

#include "barcode/Model/GreyImage.h"

using namespace barcode;

// The word-at-a-time conversions weigh every pixel exactly as greyLevel does, including the
// extremes and a row length that leaves a tail after the wide steps.
TEST(GreyImage, RowConversionsWeighEveryPixelAsGreyLevel) {
    constexpr size_t COUNT = 1000 + 13;
    std::vector<uint8_t> bgrx(COUNT * 4), bgr(COUNT * 3);
    std::vector<uint8_t> expected;
    uint32_t state = 12345;
    for (size_t i = 0; i < COUNT; ++i) {
        uint8_t blue, green, red;
        if (i < 8) { // the corners of the colour cube first
            blue = i & 1 ? 255 : 0, green = i & 2 ? 255 : 0, red = i & 4 ? 255 : 0;
        } else {
            state = state * 1664525u + 1013904223u;
            blue = static_cast<uint8_t>(state >> 8), green = static_cast<uint8_t>(state >> 16),
            red = static_cast<uint8_t>(state >> 24);
        }
        const uint8_t pixel[4] = {blue, green, red, static_cast<uint8_t>(i)};
        std::copy(pixel, pixel + 4, bgrx.begin() + static_cast<ptrdiff_t>(4 * i));
        std::copy(pixel, pixel + 3, bgr.begin() + static_cast<ptrdiff_t>(3 * i));
        expected.push_back(greyLevel(red, green, blue));
    }
    EXPECT_EQ(greyLevel(255, 255, 255), 255);
    EXPECT_EQ(greyLevel(255, 0, 0), (3482 * 255) >> 14);

    std::vector<uint8_t> fromBgrx{7}, fromBgr{7}; // appended after what is already there
    reserveGreyPixels(fromBgrx, COUNT + 1);
    appendGreyOfBgrx(fromBgrx, bgrx.data(), COUNT);
    appendGreyOfBgr(fromBgr, bgr.data(), COUNT);
    expected.insert(expected.begin(), 7);
    EXPECT_EQ(fromBgrx, expected);
    EXPECT_EQ(fromBgr, expected);
}
