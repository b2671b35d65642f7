// The darkened window for dot-peened marks: each pixel the darkest of its 3 x 3 neighbourhood,
// then thresholded on its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "barcode/MatrixScan/DotPeen.h"
#include "barcode/MatrixScan/Windows.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"

namespace barcode::matrixscan {

std::optional<TBitMatrix> darkenedWindow(const TView& view, int left, int top, int width, int height, int pad) {
    if (width < THybridBinarizer::MINIMUM_DIMENSION || height < THybridBinarizer::MINIMUM_DIMENSION || left < 0 ||
        top < 0 || left + width > view.width || top + height > view.height)
        return std::nullopt;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Across first (each row's pixel and its two neighbours, the row's ends clamped), then down.
    std::vector<uint8_t> across(w * h);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* in = view.grey.data() + (static_cast<size_t>(top) + y) * static_cast<size_t>(view.width) +
                            static_cast<size_t>(left);
        uint8_t* out = across.data() + y * w;
        for (size_t x = 0; x < w; ++x) out[x] = std::min({in[x], in[x > 0 ? x - 1 : x], in[x + 1 < w ? x + 1 : x]});
    }
    std::vector<uint8_t> grey(w * h);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* above = across.data() + (y > 0 ? y - 1 : y) * w;
        const uint8_t* at = across.data() + y * w;
        const uint8_t* below = across.data() + (y + 1 < h ? y + 1 : y) * w;
        uint8_t* out = grey.data() + y * w;
        for (size_t x = 0; x < w; ++x) out[x] = std::min({above[x], at[x], below[x]});
    }
    THybridBinarizer binarizer(TRGBLuminanceSource::fromLuminances(grey, width, height));
    const TBitMatrix* bits = binarizer.blackMatrix();
    if (bits == nullptr) return std::nullopt;
    return window(*bits, 0, 0, width, height, pad);
}

} // namespace barcode::matrixscan
