// Data Matrix reading of 1- and 4-megapixel pictures holding one symbol in the middle of a light,
// noisy canvas: the reader alone (binarization included), detection and decoding on a ready
// black matrix, and a full default scan that tries every symbology first.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Datamatrix/DataMatrixReader.h"
#include "barcode/Datamatrix/Internal/Decoder.h"
#include "barcode/Datamatrix/Internal/Detector.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "bench/BenchCanvas.h"

namespace {

using namespace barcode;
using namespace barcode::bench;

// The 52 x 52 symbol of the test data (two blocks, C40), enlarged `scale` times into the centre
// of a light canvas with noise below the binarizer's contrast limit; returned as grey levels.
std::vector<uint8_t> makeGrey(const TSize& size) {
    const TBitmap symbol = loadSymbol("dm/dm_c40_52x52.png");
    std::mt19937 random(7);
    const size_t w = static_cast<size_t>(size.width);
    std::vector<uint8_t> grey(w * static_cast<size_t>(size.height));
    for (uint8_t& g : grey) g = static_cast<uint8_t>(190 + random() % 20);
    const int symbolWidth = symbol.width * size.scale, symbolHeight = symbol.height * size.scale;
    const int left = (size.width - symbolWidth) / 2, top = (size.height - symbolHeight) / 2;
    for (int y = 0; y < symbolHeight; ++y)
        for (int x = 0; x < symbolWidth; ++x) {
            if (isDarkAt(symbol, x, y, size.scale))
                grey[static_cast<size_t>(top + y) * w + static_cast<size_t>(left + x)] =
                    static_cast<uint8_t>(30 + random() % 20);
        }
    return grey;
}

void dmReadWhole(benchmark::State& state) {
    const TSize size = sizeOf(state);
    runReader<TDataMatrixReader>(state, TRGBLuminanceSource::fromLuminances(makeGrey(size), size.width, size.height),
                                 size);
}

void dmDetectAndDecode(benchmark::State& state) {
    const TSize size = sizeOf(state);
    const auto source = TRGBLuminanceSource::fromLuminances(makeGrey(size), size.width, size.height);
    TBinaryBitmap image(std::make_unique<THybridBinarizer>(source));
    const TBitMatrix* matrix = image.blackMatrix();
    const datamatrix::TDataMatrixDecoder decoder;
    for (auto _ : state) {
        auto detected = datamatrix::TDataMatrixDetector(*matrix).detect();
        if (!detected) {
            state.SkipWithError("symbol not detected");
            break;
        }
        auto decoded = decoder.decode(detected->bits);
        if (!decoded) state.SkipWithError("symbol not decoded");
        benchmark::DoNotOptimize(decoded);
    }
    setLabel(state, size);
}

void dmScanDefault(benchmark::State& state) {
    const TSize size = sizeOf(state);
    runDefaultScan(state, makeGrey(size), size, TBarcodeFormat::DATA_MATRIX);
}

} // namespace

BENCHMARK(dmReadWhole)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(dmDetectAndDecode)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(dmScanDefault)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
