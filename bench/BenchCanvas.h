#pragma once
// Shared by the two-dimensional benchmarks: the canvas sizes of the 1- and 4-megapixel runs, the
// megapixel counter, and the symbol pictures of the test data that are enlarged onto a canvas.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "barcode/Bitmap.h"
#include "cli/PictureLoader.h"

namespace barcode::bench {

// A canvas of width x height pixels holding a symbol enlarged `scale` times.
struct TSize {
    int width, height, scale;
};

// Argument 1 selects the 1-megapixel canvas, anything else the 4-megapixel one.
inline TSize sizeOf(const benchmark::State& state) {
    return state.range(0) == 1 ? TSize{1152, 864, 2} : TSize{2304, 1728, 4};
}

inline void setLabel(benchmark::State& state, const TSize& size) {
    state.counters["megapixels"] = static_cast<double>(size.width) * size.height / 1e6;
}

// A picture under tests/data, e.g. "qr/....png"; a missing file ends the benchmark run.
inline TBitmap loadSymbol(const std::string& relativePath) {
    auto symbol = loadPicture(std::string(BENCH_DATA_DIR) + "/" + relativePath);
    if (!symbol) throw std::runtime_error("missing symbol picture " + relativePath);
    return std::move(*symbol);
}

// Whether the symbol picture is dark at canvas offset (x, y) from its top-left corner.
inline bool isDarkAt(const TBitmap& symbol, int x, int y, int scale) {
    return symbol.ScanLine(y / scale)[(x / scale) * 3] < 128;
}

} // namespace barcode::bench
