#pragma once
// WebP pictures (lossy and lossless, still pictures); transparency is laid over white.

#include "barcode/Model/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

std::optional<TBitmap> decodeWebp(std::span<const uint8_t> data);

} // namespace barcode
