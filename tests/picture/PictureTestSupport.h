/*
 * Each picture function computes a pixel's colour from its coordinates alone, so tests can compare
 * a decoded bitmap with it through pixelAt without a stored raster.
 */
#pragma once
// Reference pictures and helpers shared by the picture-loading tests. The
// reference rasters are the ones tests/data/formats/make_fixtures.py draws.

#include "barcode/Model/Bitmap.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace barcode::test {

struct Rgb {
    int r, g, b;
};

using PictureFunction = Rgb (*)(int x, int y);

// The index runs from 0 to 7 and its bits 4, 2 and 1 switch red, green and blue: (1, 1) gives 4,
// pure red.
inline Rgb colour8(int x, int y) {
    const int i = (x + 3 * y) % 8;
    return {i & 4 ? 255 : 0, i & 2 ? 255 : 0, i & 1 ? 255 : 0};
}

inline Rgb grey4(int x, int y) {
    const int v = (x + 2 * y) % 4 * 85;
    return {v, v, v};
}

inline Rgb mono(int x, int y) {
    const int v = (x + y * y) % 3 == 0 ? 0 : 255;
    return {v, v, v};
}

inline Rgb blocks(int x, int y) { return colour8(x / 8 + 4 * (y / 8), 0); }

inline Rgb greyBlocks(int x, int y) {
    const int v = (x / 8 + 4 * (y / 8)) * 36;
    return {v, v, v};
}

// Pixels are stored blue first, hence the reversed order. The coordinates must lie inside the
// bitmap.
inline Rgb pixelAt(const TBitmap& bitmap, int x, int y) {
    const uint8_t* p = bitmap.scanLine(y) + 3 * static_cast<ptrdiff_t>(x);
    return {p[2], p[1], p[0]};
}

inline std::string formatsPath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/formats/" + name; }
inline std::string badInputPath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/bad_input/" + name; }

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A name without a dot comes back whole, since npos + 1 wraps to 0.
inline std::string extensionOf(const std::string& name) { return name.substr(name.find_last_of('.') + 1); }

} // namespace barcode::test
