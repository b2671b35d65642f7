#include "picture/PictureLoader.h"

#include "picture/Picture.h"

#include "PictureTestSupport.h"

#include "barcode/Model/RGBLuminanceSource.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace barcode::test {
namespace {

// Every fixture of the picture kinds and pixel layouts (palettes, 16-bit channels, alpha,
// transparent colours, run-length coding, interlacing, ink, icons with masks or PNG inside) and
// the damaged ones: the grey loader turns each decoded row into grey levels itself, and must
// give exactly the levels that the bitmap path gives, and refuse exactly the same files.
TEST(GreyPicture, EqualsTheGreyLevelsOfTheBitmapForEveryFixture) {
    int compared = 0;
    for (const char* folder : {"formats", "bad_input"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/" + folder)) {
            const std::string path = entry.path().string();
            SCOPED_TRACE(path);
            const auto bitmap = loadPicture(path);
            const auto grey = loadGreyPicture(path);
            ASSERT_EQ(bitmap.has_value(), grey.has_value());
            if (!bitmap) continue;
            ASSERT_EQ(grey->width, bitmap->width);
            ASSERT_EQ(grey->height, bitmap->height);
            const auto viaBitmap = TRGBLuminanceSource::createFromBitmap(*bitmap, bitmap->width, bitmap->height);
            EXPECT_EQ(grey->pixels, viaBitmap->matrix());
            ++compared;
        }
    }
    // The folders really held the pictures (a wrong path would compare nothing).
    EXPECT_GE(compared, 30);
}

// The grey pages of the public loader, of every kind and of every page, hold the grey levels of
// its colour pages, so that a scan reads them the same; damaged files fail the same way.
TEST(GreyPicture, GreyPagesEqualTheColourPagesTurnedGrey) {
    int compared = 0;
    for (const char* folder : {"formats", "bad_input", "cli/kinds"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/" + folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string path = entry.path().string();
            SCOPED_TRACE(path);
            std::vector<Image> colour, grey;
            bool colourFailed = false, greyFailed = false;
            try {
                colour = loadImagePages(path);
            } catch (const PictureError&) {
                colourFailed = true;
            }
            try {
                grey = loadGreyImagePages(path);
            } catch (const PictureError&) {
                greyFailed = true;
            }
            ASSERT_EQ(colourFailed, greyFailed);
            ASSERT_EQ(colour.size(), grey.size());
            for (size_t page = 0; page < colour.size(); ++page) {
                ASSERT_EQ(colour[page].layout, PixelLayout::Bgr);
                ASSERT_EQ(grey[page].layout, PixelLayout::Grey);
                ASSERT_EQ(grey[page].width, colour[page].width);
                ASSERT_EQ(grey[page].height, colour[page].height);
                std::vector<uint8_t> expected;
                for (size_t i = 0; i + 2 < colour[page].pixels.size(); i += 3)
                    expected.push_back(
                        greyLevel(colour[page].pixels[i + 2], colour[page].pixels[i + 1], colour[page].pixels[i]));
                EXPECT_EQ(grey[page].pixels, expected);
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 30);
}

// The same holds for pictures handed over in memory.
TEST(GreyPicture, FromMemoryEqualsFromFile) {
    for (const char* name : {"jpeg_cmyk.jpg", "png_palette_trns.png", "bmp_rle4.bmp", "tif_rgba.tif", "ico_png.ico"}) {
        SCOPED_TRACE(name);
        const auto data = readFile(formatsPath(name));
        const auto fromMemory = loadGreyPictureFromMemory(data, extensionOf(name));
        const auto fromFile = loadGreyPicture(formatsPath(name));
        ASSERT_TRUE(fromMemory.has_value() && fromFile.has_value());
        EXPECT_EQ(fromMemory->pixels, fromFile->pixels);
    }
}

// Bitmaps whose size differs from the requested one still take the slow path: what lies outside
// the bitmap stays black.
TEST(GreyPicture, BitmapSmallerThanTheRequestedSizeLeavesBlack) {
    TBitmap bitmap(2, 1);
    for (uint8_t& byte : bitmap.pixels) byte = 255;
    const auto source = TRGBLuminanceSource::createFromBitmap(bitmap, 3, 2);
    EXPECT_EQ(source->matrix(), (std::vector<uint8_t>{255, 255, 0, 0, 0, 0}));
}

} // namespace
} // namespace barcode::test
