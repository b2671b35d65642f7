#pragma once
// Turns a picture file into the 24-bit bitmap of a scan. The kind of picture is
// chosen by the file's extension, without regard to letter case: bmp, png, jpg,
// jpeg, tif, tiff, ico. Transparent parts are laid over white.
//
// Every failure (unknown extension, missing file, a directory, content that does
// not match the extension, a damaged or oversized picture) gives no bitmap; the
// loader never throws and prints nothing.

#include "barcode/Model/Bitmap.h"
#include "barcode/Model/GreyImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace barcode {

// `path` is used byte for byte as given.
std::optional<TBitmap> loadPicture(const std::string& path);

// `extension` is given without its dot, e.g. "PNG".
std::optional<TBitmap> loadPictureFromMemory(std::span<const uint8_t> data, std::string_view extension);

// The same pictures straight as grey levels, each row converted as it is decoded, without a
// 24-bit copy: the levels equal those TRGBLuminanceSource::createFromBitmap makes of the
// bitmap above, and a scan reads them the same. This is the cheap way into a scan.
std::optional<TGreyImage> loadGreyPicture(const std::string& path);
std::optional<TGreyImage> loadGreyPictureFromMemory(std::span<const uint8_t> data, std::string_view extension);

} // namespace barcode
