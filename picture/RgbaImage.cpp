#include "picture/RgbaImage.h"

#include <utility>

namespace barcode {

bool pictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE &&
           width * height <= MAX_PICTURE_PIXELS;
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

uint8_t blendOverWhite(uint8_t channel, uint8_t alpha) {
    return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

namespace {

uint8_t premultipliedOverWhite(uint8_t channel, uint8_t alpha) {
    const int value = channel + 255 - alpha;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

} // namespace

TBitmap flattenOnWhite(TRgbaImage&& image) {
    // Each output pixel (3 bytes at 3i) lies at or before its source (4 bytes at 4i),
    // so the conversion can run front to back in the same buffer.
    std::vector<uint8_t> pixels = std::move(image.rgba);
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t r = pixels[4 * i], g = pixels[4 * i + 1], b = pixels[4 * i + 2], a = pixels[4 * i + 3];
        uint8_t* out = pixels.data() + 3 * i;
        if (a == 255) {
            out[0] = b, out[1] = g, out[2] = r;
        } else if (image.premultiplied) {
            out[0] = premultipliedOverWhite(b, a), out[1] = premultipliedOverWhite(g, a),
            out[2] = premultipliedOverWhite(r, a);
        } else {
            out[0] = blendOverWhite(b, a), out[1] = blendOverWhite(g, a), out[2] = blendOverWhite(r, a);
        }
    }
    pixels.resize(count * 3);
    TBitmap bitmap;
    bitmap.width = image.width;
    bitmap.height = image.height;
    bitmap.pixels = std::move(pixels);
    return bitmap;
}

} // namespace barcode
