#pragma once
// PNG pictures of every colour type and bit depth, interlaced or not; transparency
// (alpha channels and transparent colours) is laid over white.

#include "barcode/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

std::optional<TBitmap> decodePng(std::span<const uint8_t> data);

} // namespace barcode
