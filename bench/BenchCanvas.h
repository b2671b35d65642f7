#pragma once
// Shared by the two-dimensional benchmarks: the canvas sizes of the 1- and 4-megapixel runs, the
// megapixel counter, the symbol pictures of the test data that are enlarged onto a canvas, and
// the two timing loops that both symbologies run (one reader alone, the whole default scan).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "barcode/Model/BarcodeFormat.h"
#include "barcode/Model/Bitmap.h"
#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/LuminanceSource.h"
#include "barcode/OnePass/ScanManager.h"
#include "picture/PictureLoader.h"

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
    return symbol.scanLine(y / scale)[static_cast<ptrdiff_t>(x / scale) * 3] < 128;
}

// One reader alone on the picture, a fresh binarizer (and so a fresh black matrix) each time.
template <typename Reader>
void runReader(benchmark::State& state, const std::shared_ptr<TLuminanceSource>& source, const TSize& size) {
    Reader reader;
    for (auto _ : state) {
        TBinaryBitmap image(std::make_unique<THybridBinarizer>(source));
        auto result = reader.decode(image);
        if (!result) state.SkipWithError("symbol not read");
        benchmark::DoNotOptimize(result);
    }
    setLabel(state, size);
}

// The whole default scan of grey levels as the program runs it, with a fresh scan manager each
// time as the program makes one per run; the symbol must come out as `format`.
inline void runDefaultScan(benchmark::State& state, const std::vector<uint8_t>& grey, const TSize& size,
                           TBarcodeFormat format) {
    TBitmap bitmap(size.width, size.height);
    for (size_t i = 0; i < grey.size(); ++i)
        bitmap.pixels[3 * i] = bitmap.pixels[3 * i + 1] = bitmap.pixels[3 * i + 2] = grey[i];
    for (auto _ : state) {
        TScanManager manager;
        auto result = manager.scan(bitmap);
        if (!result || result->format() != format) state.SkipWithError("symbol not read");
        benchmark::DoNotOptimize(result);
    }
    setLabel(state, size);
}

} // namespace barcode::bench
