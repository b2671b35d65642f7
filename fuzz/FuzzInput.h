#pragma once
// Reads a fuzz input front to back: a few leading bytes choose parameters, the rest is the
// payload. Reading past the end gives zeros, so every input is usable.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "barcode/Common/BitMatrix.h"

namespace barcode::fuzz {

class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : FData(data, size) {}

    uint8_t byte() { return FPosition < FData.size() ? FData[FPosition++] : 0; }
    // Two bytes, most significant first.
    int word() {
        const int high = byte();
        return high << 8 | byte();
    }
    std::span<const uint8_t> rest() const { return FData.subspan(FPosition); }

private:
    std::span<const uint8_t> FData;
    size_t FPosition = 0;
};

// A black-and-white view from grey levels row by row, `width` a row (dark below `threshold`): as
// many rows as the levels fill, at most `maxHeight`; empty when not one row is filled.
inline std::optional<TBitMatrix> thresholdedView(std::span<const uint8_t> grey, int width, int threshold,
                                                 int maxHeight) {
    const size_t w = static_cast<size_t>(width);
    const int height = static_cast<int>(std::min(grey.size() / w, static_cast<size_t>(maxHeight)));
    if (height == 0) return std::nullopt;
    TBitMatrix bits(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[static_cast<size_t>(y) * w + static_cast<size_t>(x)] < threshold) bits.setBit(x, y, true);
    return bits;
}

} // namespace barcode::fuzz
