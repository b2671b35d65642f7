#pragma once
// TIFF pictures: the first page, in any layout the TIFF library can turn into
// red, green, blue and alpha; transparency is laid over white.

#include "barcode/Bitmap.h"
#include "barcode/GreyImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

std::optional<TBitmap> decodeTiff(std::span<const uint8_t> data);
std::optional<TGreyImage> decodeTiffGrey(std::span<const uint8_t> data);

} // namespace barcode
