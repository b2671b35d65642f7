#pragma once
// PNG pictures of every colour type and bit depth, interlaced or not; transparency
// (alpha channels and transparent colours) is laid over white.

#include "barcode/Model/Bitmap.h"
#include "barcode/Model/GreyImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

std::optional<TBitmap> decodePng(std::span<const uint8_t> data);
// The same picture as grey levels; rows stored without interlacing are converted one by one.
std::optional<TGreyImage> decodePngGrey(std::span<const uint8_t> data);

} // namespace barcode
