#pragma once
// Icon files: a directory of images, each a PNG or a header-less bitmap with a
// transparency mask. The largest image is used (the deepest among equals).

#include "barcode/Model/Bitmap.h"
#include "barcode/Model/GreyImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace barcode {

std::optional<TBitmap> decodeIco(std::span<const uint8_t> data);
std::optional<TGreyImage> decodeIcoGrey(std::span<const uint8_t> data);

} // namespace barcode
