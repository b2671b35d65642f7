/*
 * Holds the size limits of pictures and lays four-byte pixels over white, giving either
 * blue-green-red or grey. Blending happens in overWhite for both results, which keeps the grey
 * levels equal to those of the flattened bitmap; the grey path skips it for opaque pixels, whose
 * colours it would merely reorder. The overloads taking an optional pass a decoder's failure
 * through.
 */
#include "picture/RgbaImage.h"

#include <utility>

namespace barcode {

// The sides are checked before they are multiplied, so the product cannot overflow.
bool pictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE &&
           width * height <= MAX_PICTURE_PIXELS;
}

// For example, 100 bytes at 64 pixels a byte allow 6400 pixels: 80 by 80 passes, 81 by 80 (6480)
// does not.
bool codableIn(uint64_t width, uint64_t height, size_t bytes, uint64_t pixelsPerByte) {
    return width * height <= static_cast<uint64_t>(bytes) * pixelsPerByte;
}

std::optional<TRgbaImage> TRgbaImage::create(int64_t width, int64_t height) {
    if (!pictureSizeAllowed(width, height)) return std::nullopt;
    TRgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.resize(static_cast<size_t>(width * height) * 4, 0);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

namespace {

// The channel already contains its share of alpha, so only white's share is added: channel 100
// with alpha 128 gives 100 + 127 = 227. A channel above its alpha can exceed the range and is
// capped: 200 with alpha 100 gives 355, hence 255.
uint8_t premultipliedOverWhite(uint8_t channel, uint8_t alpha) {
    const int value = channel + 255 - alpha;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

} // namespace

void overWhite(const uint8_t* rgba, bool premultiplied, uint8_t* bgr) {
    const uint8_t r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
    if (a == 255) {
        bgr[0] = b, bgr[1] = g, bgr[2] = r;
    } else if (premultiplied) {
        bgr[0] = premultipliedOverWhite(b, a), bgr[1] = premultipliedOverWhite(g, a),
        bgr[2] = premultipliedOverWhite(r, a);
    } else {
        bgr[0] = blendOverWhite(b, a), bgr[1] = blendOverWhite(g, a), bgr[2] = blendOverWhite(r, a);
    }
}

TBitmap flattenOnWhite(TRgbaImage&& image) {
    // Each output pixel (3 bytes at 3i) lies at or before its source (4 bytes at 4i),
    // so the conversion can run front to back in the same buffer.
    std::vector<uint8_t> pixels = std::move(image.rgba);
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i) overWhite(pixels.data() + 4 * i, image.premultiplied, pixels.data() + 3 * i);
    pixels.resize(count * 3);
    TBitmap bitmap;
    bitmap.width = image.width;
    bitmap.height = image.height;
    bitmap.pixels = std::move(pixels);
    return bitmap;
}

void appendGreyOnWhite(std::vector<uint8_t>& grey, const uint8_t* rgba, size_t count, bool premultiplied) {
    // Appends behind what is already there, so a decoder can call this row by row. The output
    // pointer is taken after the resize, which may move the storage.
    const size_t start = grey.size();
    grey.resize(start + count);
    uint8_t* out = grey.data() + start;
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        if (rgba[3] == 255) {
            out[i] = greyLevel(rgba[0], rgba[1], rgba[2]);
        } else {
            // overWhite writes blue first, so the channels go to greyLevel in reverse.
            uint8_t bgr[3];
            overWhite(rgba, premultiplied, bgr);
            out[i] = greyLevel(bgr[2], bgr[1], bgr[0]);
        }
    }
}

TGreyImage greyOnWhite(TRgbaImage&& image) {
    TGreyImage grey;
    grey.width = image.width;
    grey.height = image.height;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    reserveGreyPixels(grey.pixels, count);
    appendGreyOnWhite(grey.pixels, image.rgba.data(), count, image.premultiplied);
    return grey;
}

std::optional<TBitmap> flattenOnWhite(std::optional<TRgbaImage>&& image) {
    if (!image) return std::nullopt;
    return flattenOnWhite(std::move(*image));
}

std::optional<TGreyImage> greyOnWhite(std::optional<TRgbaImage>&& image) {
    if (!image) return std::nullopt;
    return greyOnWhite(std::move(*image));
}

} // namespace barcode
