#pragma once
// JPEG pictures: grey, YCbCr or RGB colour, CMYK and YCCK (plain or with the
// inverted values of Adobe's writers), baseline or progressive. A file that ends
// before its image data is complete is refused.

#include "barcode/Model/Bitmap.h"
#include "barcode/Model/GreyImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

std::optional<TBitmap> decodeJpeg(std::span<const uint8_t> data);

// The same picture as grey levels, converted row by row while it is decoded.
std::optional<TGreyImage> decodeJpegGrey(std::span<const uint8_t> data);

} // namespace barcode
