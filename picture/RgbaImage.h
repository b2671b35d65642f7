#pragma once
// The intermediate raster every picture decoder fills: four bytes per pixel in
// the order red, green, blue, alpha, rows from the top. Turning it into the
// 24-bit bitmap of a scan puts every pixel over a white background.

#include "barcode/Model/Bitmap.h"
#include "barcode/Model/GreyImage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace barcode {

// True when a header's claimed size is positive and within MAX_PICTURE_SIDE and MAX_PICTURE_PIXELS.
bool pictureSizeAllowed(int64_t width, int64_t height);

// True unless a header claims more pixels than `bytes` bytes can code at `pixelsPerByte` pixels a
// byte, the most its coding allows: a picture far larger than its file is refused before anything
// is allocated or decoded. Sides are those of a header, below 2^32 (a negative one cast to
// unsigned is far too large, and refused).
bool codableIn(uint64_t width, uint64_t height, size_t bytes, uint64_t pixelsPerByte);

struct TRgbaImage {
    int width = 0;
    int height = 0;
    // True when colour channels are already multiplied by alpha.
    bool premultiplied = false;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    // An opaque black image, or nothing when the size is not allowed.
    static std::optional<TRgbaImage> create(int64_t width, int64_t height);

    uint8_t* pixel(int x, int y) {
        return rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
    uint8_t* row(int y) { return pixel(0, y); }
};

// One pixel (red, green, blue, alpha) laid over white, written as blue, green, red. Reading
// `rgba` ends before `bgr` is written, so the two may overlap.
void overWhite(const uint8_t* rgba, bool premultiplied, uint8_t* bgr);

// Converts to blue-green-red over white, reusing the image's storage.
TBitmap flattenOnWhite(TRgbaImage&& image);

// The grey levels of `count` pixels laid over white, exactly those of the flattened bitmap.
void appendGreyOnWhite(std::vector<uint8_t>& grey, const uint8_t* rgba, size_t count, bool premultiplied);

// The grey levels of the flattened image.
TGreyImage greyOnWhite(TRgbaImage&& image);

// The same for a decoder's raster that may be missing: nothing in, nothing out.
std::optional<TBitmap> flattenOnWhite(std::optional<TRgbaImage>&& image);
std::optional<TGreyImage> greyOnWhite(std::optional<TRgbaImage>&& image);

} // namespace barcode
