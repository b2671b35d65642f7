#pragma once
// The picture handed to a scan: 24-bit pixels, rows from the top, three bytes
// per pixel in the order blue, green, red, rows packed without padding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace barcode {

struct TBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 3 bytes

    TBitmap() = default;
    TBitmap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}

    // Row y from the top: width triples of B, G, R.
    uint8_t* scanLine(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3; }
    const uint8_t* scanLine(int y) const {
        return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    }
};

} // namespace barcode
