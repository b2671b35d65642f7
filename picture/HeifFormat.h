#pragma once
// HEIF pictures (HEIC from phones, and AVIF where the installed libheif decodes it): the primary
// picture; transparency is laid over white.

#include "barcode/Model/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

std::optional<TBitmap> decodeHeif(std::span<const uint8_t> data);

} // namespace barcode
