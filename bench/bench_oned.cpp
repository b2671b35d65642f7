// Full one-dimensional scans (every row reader in the default order) on pictures of 1 and 4
// megapixels, with and without a symbol.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/Code39Reader.h"
#include "barcode/OneD/Code93Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/ITFReader.h"
#include "barcode/OneD/UPCAReader.h"
#include "barcode/OneD/UPCEReader.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "bench/BenchCanvas.h"

namespace {

using namespace barcode;

// Row-major, one byte per pixel without row padding: pixel (x, y) is at y * width + x.
struct TGreyPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// A diagonal gradient with deterministic noise: light and dark enough to binarize every row.
TGreyPicture noisePicture(int width, int height) {
    TGreyPicture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    // A linear congruential generator with a fixed start: unsigned overflow wraps by definition,
    // so a given size gives the same picture on every run.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The gradient runs from 40 at the top left to 199 at the bottom right: for 1000 x
            // 1000 the last pixel gives 40 + 160 * 1998 / 2000 = 199.
            const int base = 40 + (160 * (x + y)) / (width + height);
            // Takes the top six bits, since the low bits of such a generator repeat after short
            // periods. They give 0..63, shifted to -32..31, so pixels end up between 8 and 230.
            const int noise = static_cast<int>(state >> 26) - 32;
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::clamp(base + noise, 0, 255));
        }
    }
    return picture;
}

// The noise picture with a fixture symbol pasted at its centre, enlarged by `scale`.
TGreyPicture withSymbol(int width, int height, const std::string& fixture, int scale) {
    TGreyPicture picture = noisePicture(width, height);
    const TBitmap symbol = bench::loadSymbol("oned/" + fixture);
    const int symbolWidth = symbol.width * scale, symbolHeight = symbol.height * scale;
    // Both offsets turn negative when the enlarged symbol is larger than the canvas; the bounds
    // test in the loop then crops it on all sides.
    const int left = (width - symbolWidth) / 2, top = (height - symbolHeight) / 2;
    for (int y = 0; y < symbolHeight; ++y) {
        for (int x = 0; x < symbolWidth; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            // Nearest-neighbour enlargement: at scale 2, target columns 0 and 1 both read source
            // column 0. The symbol is read as three bytes per pixel, and the middle one serves as
            // the grey value.
            const uint8_t* source = symbol.scanLine(y / scale) + 3 * static_cast<ptrdiff_t>(x / scale);
            picture.pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] = source[1];
        }
    }
    return picture;
}

// One scan as the multi-format reader runs it for the one-dimensional readers.
bool scanOnce(const TGreyPicture& picture) {
    // Source, binarizer and readers are made anew in each call, so the cost of binarizing is part
    // of every timed scan and no reader state passes from one scan to the next.
    auto source = TRGBLuminanceSource::fromLuminances(picture.pixels, picture.width, picture.height);
    TBinaryBitmap image(std::make_unique<THybridBinarizer>(source));
    TCode128Reader code128;
    TUPCAReader upca;
    TUPCEReader upce;
    TEAN13Reader ean13;
    TEAN8Reader ean8;
    TCode93Reader code93;
    TITFReader itf;
    TCode39Reader code39;
    // The order decides the cost: the first reader that returns a result ends the scan, while a
    // picture without a symbol goes through all eight. The pointers refer to the locals above,
    // which outlive the list.
    for (TOneDReader* reader :
         std::vector<TOneDReader*>{&code128, &upca, &upce, &ean13, &ean8, &code93, &itf, &code39}) {
        if (reader->decode(image, nullptr)) return true;
    }
    return false;
}

void runScan(benchmark::State& state, const TGreyPicture& picture, bool expectFound) {
    for (auto _ : state) {
        const bool found = scanOnce(picture);
        // The outcome is checked in each pass, because a missed symbol or a false find in the
        // noise would run a different set of readers and make the time meaningless.
        if (found != expectFound) {
            state.SkipWithError("unexpected scan outcome");
            // SkipWithError does not leave a range-based loop by itself, hence the break.
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::to_string(picture.width) + "x" + std::to_string(picture.height));
}

void BM_OneDScan_NoSymbol_1MP(benchmark::State& state) {
    // Static, because the library may call the function several times while it settles the
    // iteration count; the picture is then built only once.
    static const TGreyPicture picture = noisePicture(1000, 1000);
    runScan(state, picture, false);
}
void BM_OneDScan_NoSymbol_4MP(benchmark::State& state) {
    static const TGreyPicture picture = noisePicture(2000, 2000);
    runScan(state, picture, false);
}
// EAN-13 is tried fourth; ITF-like readers after it are not reached.
void BM_OneDScan_EAN13_1MP(benchmark::State& state) {
    static const TGreyPicture picture = withSymbol(1000, 1000, "ean13.png", 2);
    runScan(state, picture, true);
}
void BM_OneDScan_EAN13_4MP(benchmark::State& state) {
    // Side and scale are both double those of the 1-megapixel case, so the symbol covers the same
    // share of the picture.
    static const TGreyPicture picture = withSymbol(2000, 2000, "ean13.png", 4);
    runScan(state, picture, true);
}
void BM_OneDScan_Code128_4MP(benchmark::State& state) {
    // The Code 128 reader is first in the list, so a symbol it finds ends the scan before the
    // other seven start.
    static const TGreyPicture picture = withSymbol(2000, 2000, "c128_setB.png", 3);
    runScan(state, picture, true);
}

BENCHMARK(BM_OneDScan_NoSymbol_1MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDScan_NoSymbol_4MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDScan_EAN13_1MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDScan_EAN13_4MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDScan_Code128_4MP)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
