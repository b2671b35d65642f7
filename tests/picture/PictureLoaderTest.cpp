/*
 * Checks decoded fixture pictures against colours computed from pixel coordinates. Two
 * parameterized suites carry most of the formats: AllFormats takes the largest channel difference
 * over the whole picture and holds it to a per-file tolerance, while Transparency blends the
 * reference over white first and compares pixel by pixel. Separate tests cover skipped run-length
 * pixels, the letter case of the extension and an icon whose size alone is checked. Each test
 * loads its own bitmap, so no state passes between them.
 */
#include "picture/PictureLoader.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace barcode::test {
namespace {

// An odd width makes rows end off a byte or four-byte boundary: 13 one-bit pixels take 1 byte and
// 5 bits, and 13 pixels of 24 bits take 39 bytes, which BMP pads to 40.
constexpr int W = 13, H = 7;

// Largest difference between the loaded picture and the reference, over all channels;
// -1 when the sizes differ.
int largestDifference(const TBitmap& bitmap, int width, int height, Rgb (*expected)(int, int)) {
    // The sizes must agree before the loop reads pixels by coordinate. The buffer is expected to
    // hold three bytes per pixel without row padding, so 13 x 7 needs exactly 273 bytes.
    if (bitmap.width != width || bitmap.height != height ||
        bitmap.pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return -1;
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb got = pixelAt(bitmap, x, y), want = expected(x, y);
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
        }
    return worst;
}

struct FormatCase {
    const char* file;
    PictureFunction picture;
    int width, height, tolerance;
};

class AllFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(AllFormats, LoadsTheReferencePicture) {
    const FormatCase& c = GetParam();
    const auto bitmap = loadPicture(formatsPath(c.file));
    // ASSERT ends the test here on a failed load, before the optional is dereferenced below.
    ASSERT_TRUE(bitmap.has_value()) << c.file;
    EXPECT_LE(largestDifference(*bitmap, c.width, c.height, c.picture), c.tolerance) << c.file;
    // A size mismatch returns -1, which would pass the upper bound above, so this check is the one
    // that catches it.
    EXPECT_GE(largestDifference(*bitmap, c.width, c.height, c.picture), 0) << c.file;
}

// Tolerance 0 asks for exact values at each bit depth. The four levels of grey4 are 0, 85, 170 and
// 255, which two bits per sample hold without rounding.
INSTANTIATE_TEST_SUITE_P(
    Lossless, AllFormats,
    testing::Values(FormatCase{"bmp1.bmp", mono, W, H, 0}, FormatCase{"bmp4.bmp", colour8, W, H, 0},
                    FormatCase{"bmp8.bmp", colour8, W, H, 0}, FormatCase{"bmp8_core.bmp", colour8, W, H, 0},
                    FormatCase{"bmp16_555.bmp", colour8, W, H, 0}, FormatCase{"bmp16_565.bmp", colour8, W, H, 0},
                    FormatCase{"bmp24.bmp", colour8, W, H, 0}, FormatCase{"bmp24_topdown.bmp", colour8, W, H, 0},
                    FormatCase{"bmp32.bmp", colour8, W, H, 0}, FormatCase{"bmp32_bitfields.bmp", colour8, W, H, 0},
                    FormatCase{"bmp_rle4.bmp", colour8, W, H, 0}, FormatCase{"png_palette.png", colour8, W, H, 0},
                    FormatCase{"png_grey1.png", mono, W, H, 0}, FormatCase{"png_grey2.png", grey4, W, H, 0},
                    FormatCase{"png_grey.png", grey4, W, H, 0}, FormatCase{"png_grey16.png", grey4, W, H, 0},
                    FormatCase{"png_rgb.png", colour8, W, H, 0}, FormatCase{"png_rgb16.png", colour8, W, H, 0},
                    FormatCase{"png_interlaced.png", colour8, W, H, 0}, FormatCase{"tif_none.tif", colour8, W, H, 0},
                    FormatCase{"tif_lzw.tiff", colour8, W, H, 0}, FormatCase{"tif_deflate.tif", colour8, W, H, 0},
                    FormatCase{"tif_grey.tif", grey4, W, H, 0}, FormatCase{"ico_dib32.ico", colour8, W, H, 0},
                    FormatCase{"ico_png.ico", colour8, W, H, 0}));

// These references are flat 8 x 8 cells that line up with JPEG's 8 x 8 transform blocks. The
// tolerance counts channel levels, so a reference 0 may decode as up to 6, or 12 for the CMYK
// file.
INSTANTIATE_TEST_SUITE_P(Lossy, AllFormats,
                         testing::Values(FormatCase{"jpeg_baseline.jpg", blocks, 32, 16, 6},
                                         FormatCase{"jpeg_progressive.jpeg", blocks, 32, 16, 6},
                                         FormatCase{"jpeg_grey.jpg", greyBlocks, 32, 16, 6},
                                         FormatCase{"jpeg_cmyk.jpg", blocks, 32, 16, 12}));

// The run-length fixture skips the first two pixels of the top row with a move;
// skipped pixels take palette entry 0 (black).
TEST(RunLengthBitmap, SkippedPixelsTakeTheFirstPaletteEntry) {
    const auto bitmap = loadPicture(formatsPath("bmp_rle8.bmp"));
    ASSERT_TRUE(bitmap.has_value());
    // Expecting exactly 0 also rejects a size mismatch, which gives -1.
    EXPECT_EQ(largestDifference(*bitmap, W, H,
                                [](int x, int y) {
                                    return y == 0 && x < 2 ? Rgb{0, 0, 0} : colour8(x, y);
                                }),
              0);
}

// Adding 127 before dividing by 255 rounds to the nearest level. Alpha 0 gives 255 whatever the
// channel, and alpha 255 returns the channel unchanged; black at alpha 128 gives (0 + 32385 + 127)
// / 255 = 127.
int overWhite(int channel, int alpha) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; }

// The fixtures with transparency: the left column is fully transparent; where
// `halfRight` is set the right column has alpha 128.
struct TransparencyCase {
    const char* file;
    PictureFunction picture;
    bool halfRight;
    int tolerance;
};

class Transparency : public testing::TestWithParam<TransparencyCase> {};

TEST_P(Transparency, IsLaidOverWhite) {
    const TransparencyCase& c = GetParam();
    const auto bitmap = loadPicture(formatsPath(c.file));
    ASSERT_TRUE(bitmap.has_value()) << c.file;
    // The loop below runs over W and H, not the bitmap's own size, so a mismatch must end the test
    // first.
    ASSERT_EQ(bitmap->width, W);
    ASSERT_EQ(bitmap->height, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int alpha = x == 0 ? 0 : x == W - 1 && c.halfRight ? 128 : 255;
            const Rgb source = c.picture(x, y), got = pixelAt(*bitmap, x, y);
            EXPECT_NEAR(got.r, overWhite(source.r, alpha), c.tolerance) << c.file << " x=" << x << " y=" << y;
            EXPECT_NEAR(got.g, overWhite(source.g, alpha), c.tolerance) << c.file << " x=" << x << " y=" << y;
            EXPECT_NEAR(got.b, overWhite(source.b, alpha), c.tolerance) << c.file << " x=" << x << " y=" << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, Transparency,
                         testing::Values(TransparencyCase{"bmp32_v5_alpha.bmp", colour8, true, 0},
                                         TransparencyCase{"png_rgba.png", colour8, true, 0},
                                         TransparencyCase{"png_grey_alpha.png", grey4, true, 0},
                                         TransparencyCase{"png_palette_trns.png", colour8, false, 0},
                                         TransparencyCase{"tif_rgba.tif", colour8, true, 1},
                                         TransparencyCase{"ico_dib8_mask.ico", colour8, false, 0}));

TEST(Extension, IsComparedWithoutRegardToCase) {
    const auto bitmap = loadPicture(formatsPath("qr_png_grey.PNG"));
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->width, 188);
    EXPECT_EQ(bitmap->height, 186);
    const auto data = readFile(formatsPath("png_rgb.png"));
    // The bytes stay the same, so only the spelling of the extension varies; it is passed without
    // a dot.
    for (const char* extension : {"png", "PNG", "Png"}) {
        const auto fromMemory = loadPictureFromMemory(data, extension);
        ASSERT_TRUE(fromMemory.has_value()) << extension;
        EXPECT_EQ(largestDifference(*fromMemory, W, H, colour8), 0);
    }
}

TEST(Icon, LoadsAPngEntryWrittenByAnotherTool) {
    const auto bitmap = loadPicture(formatsPath("qr_ico_png.ico"));
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->width, 99);
    EXPECT_EQ(bitmap->height, 99);
}

} // namespace
} // namespace barcode::test
