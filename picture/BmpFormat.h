#pragma once
// Device-independent bitmaps: the core and info headers (up to the fifth version),
// palettes of 1, 2, 4 and 8 bits, 16- and 32-bit pixels with default or explicit
// channel masks, 24-bit pixels, run-length coded 8- and 4-bit pixels, rows stored
// from the bottom (positive height) or from the top (negative height).

#include "barcode/Model/Bitmap.h"
#include "barcode/Model/GreyImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

// A .bmp file: file header followed by the bitmap.
std::optional<TBitmap> decodeBmp(std::span<const uint8_t> data);
std::optional<TGreyImage> decodeBmpGrey(std::span<const uint8_t> data);

// A bitmap as stored inside an icon: no file header, the header's height counts the
// colour image and the 1-bit mask stored after it (a set mask bit is transparent).
// 32-bit pixels carry alpha in their fourth byte.
std::optional<TBitmap> decodeIconBitmap(std::span<const uint8_t> data);
std::optional<TGreyImage> decodeIconBitmapGrey(std::span<const uint8_t> data);

// Size and depth of an icon bitmap, read from its header alone.
struct TIconBitmapInfo {
    int64_t width = 0;
    int64_t height = 0;
    int bitCount = 0;
};
std::optional<TIconBitmapInfo> readIconBitmapInfo(std::span<const uint8_t> data);

} // namespace barcode
