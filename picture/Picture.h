#pragma once
// Loads a picture file for the public entry point. The kind of picture comes from the file's
// first bytes, not from its name: BMP, PNG, JPEG, TIFF, ICO, GIF (first frame), WebP and
// HEIF/HEIC.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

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

// Every page of a picture, in order: the pages of a multi-page TIFF, the one picture otherwise.
std::vector<Image> loadImagePages(const std::string& path);
std::vector<Image> loadImagePages(std::span<const uint8_t> bytes);

// The same pages as grey levels (PixelLayout::Grey), all that a scan needs, and scanned exactly as
// the colour pages are. PNG, JPEG, BMP and ICO pictures are turned grey row by row as they are
// decoded, without a colour copy: a third of the memory.
std::vector<Image> loadGreyImagePages(const std::string& path);
std::vector<Image> loadGreyImagePages(std::span<const uint8_t> bytes);

// Whether a file name carries one of the picture extensions searched for in folders (any case):
// .bmp .dib .png .jpg .jpeg .jpe .tif .tiff .ico .webp .gif .heic .heif.
bool hasPictureExtension(const std::string& path);

// The picture files under a folder, searched recursively, sorted by path: what `readbarcodes` and
// the Python module read of a folder. Raises PictureError when the folder cannot be listed.
std::vector<std::string> listPictures(const std::string& folder);

} // namespace barcode
