#pragma once
// GIF pictures: the first frame, placed on the logical screen; transparent pixels are white.

#include "barcode/Model/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

std::optional<TBitmap> decodeGif(std::span<const uint8_t> data);

} // namespace barcode
