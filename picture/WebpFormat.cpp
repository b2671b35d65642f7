#include "picture/WebpFormat.h"

#include "picture/RgbaImage.h"

#include <webp/decode.h>

#include <cstdint>

namespace barcode {

std::optional<TBitmap> decodeWebp(std::span<const uint8_t> data) {
    int width = 0, height = 0;
    if (!WebPGetInfo(data.data(), data.size(), &width, &height)) return std::nullopt;
    // A picture far larger than its file is refused before anything is allocated. Lossless WebP
    // codes a blank 12 MP page in about 500 bytes, some 23,000 pixels a byte; this allows more.
    constexpr uint64_t MAX_PIXELS_PER_BYTE = uint64_t{1} << 17;
    if (!codableIn(static_cast<uint64_t>(width), static_cast<uint64_t>(height), data.size(), MAX_PIXELS_PER_BYTE))
        return std::nullopt;
    auto image = TRgbaImage::create(width, height);
    if (!image) return std::nullopt;
    const int stride = width * 4; // within int: the size limits keep a row under 2^18 bytes
    if (!WebPDecodeRGBAInto(data.data(), data.size(), image->rgba.data(), image->rgba.size(), stride))
        return std::nullopt;
    return flattenOnWhite(std::move(*image));
}

} // namespace barcode
