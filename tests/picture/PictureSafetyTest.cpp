#include "picture/BmpFormat.h"
#include "picture/Picture.h"
#include "picture/PictureLoader.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace barcode::test {
namespace {

void putU16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v), out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A .bmp file with an info header, `paletteEntries` palette colours (entry i is
// grey i) and `pixels` as pixel data; the header may claim any size.
std::vector<uint8_t> makeBmp(int32_t width, int32_t height, int bitCount, uint32_t compression,
                             const std::vector<uint8_t>& pixels, int paletteEntries = 0,
                             const std::vector<uint32_t>& masks = {}) {
    const size_t offset = 14 + 40 + 4 * masks.size() + 4 * static_cast<size_t>(paletteEntries);
    std::vector<uint8_t> out(offset, 0);
    out[0] = 'B', out[1] = 'M';
    putU32(out, 2, static_cast<uint32_t>(offset + pixels.size()));
    putU32(out, 10, static_cast<uint32_t>(offset));
    putU32(out, 14, 40);
    putU32(out, 18, static_cast<uint32_t>(width));
    putU32(out, 22, static_cast<uint32_t>(height));
    putU16(out, 26, 1);
    putU16(out, 28, static_cast<uint32_t>(bitCount));
    putU32(out, 30, compression);
    putU32(out, 46, static_cast<uint32_t>(paletteEntries));
    for (size_t i = 0; i < masks.size(); ++i) putU32(out, 54 + 4 * i, masks[i]);
    for (int i = 0; i < paletteEntries; ++i)
        for (int c = 0; c < 3; ++c)
            out[54 + 4 * masks.size() + 4 * static_cast<size_t>(i) + static_cast<size_t>(c)] = static_cast<uint8_t>(i);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

TEST(PictureLoader, RefusesWhatIsNotALoadablePicture) {
    const auto directory =
        std::filesystem::temp_directory_path() / ("picture_dir_" + std::to_string(getpid()) + ".png");
    std::filesystem::create_directory(directory);
    for (const std::string& path :
         {badInputPath("missing_file.png"), directory.string(), badInputPath("empty.png"), badInputPath("notes.txt"),
          badInputPath("vector.wmf"), badInputPath("qr_symbol.gif"), badInputPath("no_extension"),
          badInputPath("png_named.jpg"), badInputPath("random_bytes.bmp"), badInputPath("huge_dims.bmp"),
          badInputPath("huge_dims.png"), badInputPath("truncated_qr.png"), badInputPath("truncated_qr.jpg"),
          formatsPath("huge_20000.png"), std::string(), std::string("/dev/null.png")})
        EXPECT_FALSE(loadPicture(path).has_value()) << path;
    std::filesystem::remove(directory);
    // A path is taken as it is: no trimming, no second extension guess.
    EXPECT_FALSE(loadPicture(formatsPath("png_rgb.png ")).has_value());
    EXPECT_FALSE(loadPicture(formatsPath("png_rgb.png") + std::string(1, '\0')).has_value());
    EXPECT_TRUE(loadPicture(formatsPath("png_rgb.png")).has_value());
}

TEST(PictureLoader, ContentMustMatchTheExtension) {
    const auto png = readFile(formatsPath("png_rgb.png"));
    EXPECT_TRUE(loadPictureFromMemory(png, "png").has_value());
    for (const char* other : {"jpg", "jpeg", "bmp", "tif", "tiff", "ico", "gif", "wmf", "emf", "", ".png"})
        EXPECT_FALSE(loadPictureFromMemory(png, other).has_value()) << other;
}

// Every fixture cut short: never a crash or an overread (checked under the
// sanitizers); a cut in the middle of the file always fails; a shorter prefix
// that still loads (e.g. only the file's trailer is missing) gives the full picture.
TEST(PictureLoader, TruncatedFilesFail) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/formats")) {
        const std::string name = entry.path().filename().string();
        const std::string extension = extensionOf(name);
        const auto data = readFile(entry.path().string());
        const auto whole = loadPictureFromMemory(data, extension);
        if (!whole) continue; // not a picture fixture
        EXPECT_FALSE(loadPictureFromMemory(std::span(data).first(data.size() / 2), extension).has_value()) << name;
        const size_t step = data.size() > 4096 ? data.size() / 1024 : 1;
        for (size_t length = 0; length < data.size(); length += step) {
            const auto part = loadPictureFromMemory(std::span(data).first(length), extension);
            if (part) {
                EXPECT_EQ(part->width, whole->width) << name << " cut at " << length;
                EXPECT_EQ(part->height, whole->height) << name << " cut at " << length;
                EXPECT_EQ(part->pixels, whole->pixels) << name << " cut at " << length;
            }
        }
    }
}

TEST(PictureLoader, RefusesOversizedHeadersBeforeReading) {
    const std::vector<uint8_t> tiny(64, 0);
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{100000, 100000},
                                                                                {20000, 20000},
                                                                                {20000, -20000},
                                                                                {65536, 1},
                                                                                {1, 65536},
                                                                                {0, 5},
                                                                                {5, 0},
                                                                                {-5, 5},
                                                                                {1, INT32_MIN},
                                                                                {INT32_MIN, 1}})
        for (int bitCount : {1, 8, 24, 32})
            EXPECT_FALSE(loadPictureFromMemory(makeBmp(width, height, bitCount, 0, tiny), "bmp").has_value())
                << width << "x" << height << " at " << bitCount << " bits";
    // At the side limit a picture still loads.
    const auto wide = loadPictureFromMemory(makeBmp(65535, 1, 1, 0, std::vector<uint8_t>(8192, 0xFF), 2), "bmp");
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->width, 65535);
    EXPECT_EQ(pixelAt(*wide, 65534, 0).r, 1);
}

// GIF, WebP, HEIF, JPEG, TIFF and run-length BMP pictures may not claim more pixels than their
// file could code: such a claim is refused before the canvas is allocated. Real pictures stay far
// inside that bound, even a blank 12 MP page, which these formats code in a few hundred bytes to
// 100 KB.
TEST(PictureLoader, PicturesFarLargerThanTheirFileAreRefusedOthersLoad) {
    for (const char* name : {"blank_12mp.gif", "blank_12mp_lossless.webp", "blank_12mp.heic", "blank_12mp_rle8.bmp",
                             "blank_12mp.jpg", "blank_12mp_fax.tif"}) {
        SCOPED_TRACE(name);
        const Image image = loadImage(std::string(TEST_DATA_DIR) + "/blank/" + name);
        EXPECT_EQ(image.width, 4000);
        EXPECT_EQ(image.height, 3000);
    }
    // A GIF header claiming a 11000 x 12000 screen and frame, and a few bytes of data.
    std::vector<uint8_t> gif = {'G',  'I', 'F', '8', '9', 'a', 0xF8, 0x2A, 0xE0, 0x2E,
                                0x80, 0,   0,   0,   0,   0,   255,  255,  255};
    const std::vector<uint8_t> frame = {0x2C, 0, 0, 0, 0, 0xF8, 0x2A, 0xE0, 0x2E, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    gif.insert(gif.end(), frame.begin(), frame.end());
    EXPECT_THROW(loadImage(std::span<const uint8_t>(gif)), PictureError);
    // Run-length BMPs of 88 and 107 bytes claiming 77 and 56 million pixels (found by fuzzing:
    // each took seconds and hundreds of megabytes).
    for (const char* name : {"rle4_claiming_77_mpx.bmp", "rle4_top_down_claiming_56_mpx.bmp"})
        EXPECT_THROW(loadImage(std::string(TEST_DATA_DIR) + "/fuzz/fuzz_picture_bmp/" + name), PictureError) << name;
    // A 262-byte uncoded TIFF claiming 13 x 65534 pixels.
    EXPECT_THROW(loadImage(std::string(TEST_DATA_DIR) + "/fuzz/fuzz_picture_tiff/uncoded_claiming_852_kpx.tif"),
                 PictureError);
    // A 265-byte JPEG claiming 50208 x 255 pixels (decoding it took most of a second).
    EXPECT_THROW(loadImage(std::string(TEST_DATA_DIR) + "/fuzz/fuzz_picture_jpeg/cmyk_claiming_13_mpx.jpg"),
                 PictureError);
}

TEST(Bmp, LyingHeadersAreHandledSafely) {
    // Channel masks of zero give black instead of failing.
    const auto zeroMasks = loadPictureFromMemory(makeBmp(2, 1, 16, 3, {0xFF, 0xFF, 0xFF, 0xFF}, 0, {0, 0, 0}), "bmp");
    ASSERT_TRUE(zeroMasks.has_value());
    EXPECT_TRUE(std::all_of(zeroMasks->pixels.begin(), zeroMasks->pixels.end(), [](uint8_t v) { return v == 0; }));
    // Indices beyond a short palette are black.
    const auto shortPalette = loadPictureFromMemory(makeBmp(2, 1, 8, 0, {1, 200, 0, 0}, 2), "bmp");
    ASSERT_TRUE(shortPalette.has_value());
    EXPECT_EQ(pixelAt(*shortPalette, 0, 0).g, 1);
    EXPECT_EQ(pixelAt(*shortPalette, 1, 0).g, 0);
    // A palette that claims more entries than the file holds.
    auto hugePalette = makeBmp(2, 1, 8, 0, {0, 0, 0, 0});
    putU32(hugePalette, 46, 0xFFFFFFFF);
    const auto withoutPalette = loadPictureFromMemory(hugePalette, "bmp");
    ASSERT_TRUE(withoutPalette.has_value());
    EXPECT_EQ(pixelAt(*withoutPalette, 0, 0).g, 0);
    // The pixel data offset beyond the end of the file.
    auto farPixels = makeBmp(2, 1, 24, 0, {0, 0, 0, 0, 0, 0, 0, 0});
    putU32(farPixels, 10, 0xFFFFFFF0);
    EXPECT_FALSE(loadPictureFromMemory(farPixels, "bmp").has_value());
    // Bitfields with the masks cut off.
    auto noMasks = makeBmp(1, 1, 32, 3, {});
    EXPECT_FALSE(loadPictureFromMemory(std::span(noMasks).first(14 + 40 + 4), "bmp").has_value());
    // Unsupported or mismatched compression.
    EXPECT_FALSE(loadPictureFromMemory(makeBmp(1, 1, 24, 1, {0, 1}), "bmp").has_value());
    EXPECT_FALSE(loadPictureFromMemory(makeBmp(1, 1, 8, 4, {0, 0, 0, 0}), "bmp").has_value());
}

TEST(Bmp, RunLengthRunsAreClippedToThePicture) {
    // 3x2, 8-bit: a run of 255 pixels, a move far past the picture, literal pixels past the row.
    const std::vector<uint8_t> runs = {255, 7, 0, 2, 200, 0, 0, 3, 9, 9, 9, 0, 0, 0, 0, 1};
    const auto clipped = loadPictureFromMemory(makeBmp(3, 2, 8, 1, runs, 16), "bmp");
    ASSERT_TRUE(clipped.has_value());
    EXPECT_EQ(pixelAt(*clipped, 2, 1).g, 7); // bottom row (stored first)
    EXPECT_EQ(pixelAt(*clipped, 0, 0).g, 0); // top row never reached
    // A literal run whose bytes are missing, and data that stops without an end code.
    EXPECT_FALSE(loadPictureFromMemory(makeBmp(3, 2, 8, 1, {0, 200, 1, 2}, 16), "bmp").has_value());
    EXPECT_FALSE(loadPictureFromMemory(makeBmp(3, 2, 8, 1, {3, 1}, 16), "bmp").has_value());
    EXPECT_FALSE(loadPictureFromMemory(makeBmp(3, 2, 4, 2, {0, 2}, 16), "bmp").has_value());
}

TEST(Icon, EntriesOutsideTheFileAreRefused) {
    auto ico = readFile(formatsPath("ico_dib32.ico"));
    ASSERT_TRUE(loadPictureFromMemory(ico, "ico").has_value());
    for (const auto& [field, value] : std::vector<std::pair<size_t, uint32_t>>{
             {6 + 16 + 8, 0xFFFFFFFF}, {6 + 16 + 12, 0xFFFFFFF0}, {6 + 16 + 8, 0}, {4, 200}}) {
        auto broken = ico;
        if (field == 4)
            putU16(broken, field, value);
        else
            putU32(broken, field, value);
        EXPECT_FALSE(loadPictureFromMemory(broken, "ico").has_value()) << field;
    }
    // An icon bitmap whose header claims a huge picture is passed over for the
    // other entry, and fails the file when it is the only one.
    auto huge = ico;
    const uint32_t largeOffset = static_cast<uint32_t>(huge[6 + 16 + 12] | (huge[6 + 16 + 13] << 8));
    putU32(huge, largeOffset + 4, 40000);
    putU32(huge, largeOffset + 8, 80000);
    const auto small = loadPictureFromMemory(huge, "ico");
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->width, 4);
    auto single = readFile(formatsPath("ico_dib8_mask.ico"));
    ASSERT_TRUE(loadPictureFromMemory(single, "ico").has_value());
    const uint32_t onlyOffset = static_cast<uint32_t>(single[6 + 12] | (single[6 + 13] << 8));
    putU32(single, onlyOffset + 4, 40000);
    putU32(single, onlyOffset + 8, 80000);
    EXPECT_FALSE(loadPictureFromMemory(single, "ico").has_value());
    // The same for a PNG entry claiming the largest size its header can hold.
    auto hugePng = readFile(formatsPath("ico_png.ico"));
    const uint32_t pngOffset = static_cast<uint32_t>(hugePng[6 + 12] | (hugePng[6 + 13] << 8));
    std::fill_n(hugePng.begin() + pngOffset + 16, 8, uint8_t{0xFF});
    const auto fallback = loadPictureFromMemory(hugePng, "ico");
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->width, 4);
}

// Nothing the loader does may reach the error stream, whatever the libraries think
// of the input.
TEST(PictureLoader, PrintsNothing) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (const char* name : {"truncated_qr.jpg", "truncated_qr.png", "random_bytes.bmp", "huge_dims.png"})
        loadPicture(badInputPath(name));
    for (const char* name : {"tif_lzw.tiff", "jpeg_progressive.jpeg", "png_interlaced.png", "tif_rgba.tif"}) {
        const auto data = readFile(formatsPath(name));
        for (size_t length : {data.size() / 3, data.size() / 2, data.size() - 1})
            loadPictureFromMemory(std::span(data).first(length), extensionOf(name));
        auto corrupt = data;
        for (size_t i = 16; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
        loadPictureFromMemory(corrupt, extensionOf(name));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace barcode::test
