#pragma once
// TIFF pictures: the first page, in any layout the TIFF library can turn into
// red, green, blue and alpha; transparency is laid over white.

#include "barcode/Model/Bitmap.h"
#include "barcode/Model/GreyImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace barcode {

std::optional<TBitmap> decodeTiff(std::span<const uint8_t> data);
std::optional<TGreyImage> decodeTiffGrey(std::span<const uint8_t> data);

// Every page, in order; empty when any page cannot be read. At most `maxPages` pages are read.
std::vector<TBitmap> decodeTiffPages(std::span<const uint8_t> data, size_t maxPages);

} // namespace barcode
