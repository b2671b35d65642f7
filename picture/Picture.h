#pragma once
// Loads a picture file for the public entry point. The kind of picture comes from the file's
// first bytes, not from its name: BMP, PNG, JPEG, TIFF and ICO.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "barcode/ReadBarcode.h"

namespace barcode {

// A picture that cannot be read: missing, unreadable, of an unknown kind or damaged. The message
// says which.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Image loadImage(const std::string& path);
Image loadImage(std::span<const uint8_t> bytes);

} // namespace barcode
