#include "picture/WebpFormat.h"

#include "picture/RgbaImage.h"

#include <webp/decode.h>

namespace barcode {

std::optional<TBitmap> decodeWebp(std::span<const uint8_t> data) {
    int width = 0, height = 0;
    if (!WebPGetInfo(data.data(), data.size(), &width, &height)) return std::nullopt;
    auto image = TRgbaImage::create(width, height);
    if (!image) return std::nullopt;
    const int stride = width * 4; // within int: the size limits keep a row under 2^18 bytes
    if (!WebPDecodeRGBAInto(data.data(), data.size(), image->rgba.data(), image->rgba.size(), stride))
        return std::nullopt;
    return flattenOnWhite(std::move(*image));
}

} // namespace barcode
