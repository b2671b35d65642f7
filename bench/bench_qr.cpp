// QR Code reading of 1- and 4-megapixel pictures holding one symbol on a noisy, cluttered canvas,
// timed as a whole and split into binarization, detection and decoding.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/QrCode/Internal/Decoder.h"
#include "barcode/QrCode/Internal/Detector.h"
#include "barcode/QrCode/QRCodeReader.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "bench/BenchCanvas.h"

namespace {

using namespace barcode;
using namespace barcode::bench;

// The version 7 symbol of the test data, enlarged `scale` times onto a width x height canvas of
// light texture, noise and dark clutter blocks.
std::vector<uint8_t> makeGrey(int width, int height, int scale) {
    const TBitmap symbol = loadSymbol("qr/dec_qr_v7_L_versioninfo.png");
    // The fixed seed gives the same pixels for the same size and scale, so the whole reading and
    // its separate stages are timed on identical pictures.
    std::mt19937 random(11);
    std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cuts the canvas into blocks of 53 x 41 pixels and darkens one in eleven along each
            // row of blocks. Block (1, 5) gives 7 + 15 = 22, a multiple of 11, and is dark; block
            // (1, 0) gives 7 and stays light.
            const bool clutter = ((x / 53) * 7 + (y / 41) * 3) % 11 == 0;
            grey[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>((clutter ? 60 : 200) + static_cast<int>(random() % 20));
        }
    // The symbol sits off centre, and the loops below cut it at the right and bottom edges if it
    // is too large.
    const int left = width / 3, top = height / 4;
    for (int y = 0; y < symbol.height * scale && top + y < height; ++y)
        for (int x = 0; x < symbol.width * scale && left + x < width; ++x) {
            // Symbol pixels overwrite the texture and clutter: 30..49 for dark, 210..229 for
            // light, so the noise never makes the two overlap.
            const bool dark = isDarkAt(symbol, x, y, scale);
            grey[static_cast<size_t>(top + y) * width + left + x] =
                static_cast<uint8_t>((dark ? 30 : 210) + static_cast<int>(random() % 20));
        }
    return grey;
}

std::shared_ptr<TRGBLuminanceSource> makePicture(int width, int height, int scale) {
    return TRGBLuminanceSource::fromLuminances(makeGrey(width, height, scale), width, height);
}

void qrReadWhole(benchmark::State& state) {
    const TSize size = sizeOf(state);
    // The picture is an argument and therefore finished before runReader starts, which keeps its
    // making out of the measured time.
    runReader<TQRCodeReader>(state, makePicture(size.width, size.height, size.scale), size);
}

void qrBinarize(benchmark::State& state) {
    const TSize size = sizeOf(state);
    const auto source = makePicture(size.width, size.height, size.scale);
    for (auto _ : state) {
        // A new bitmap and binarizer in each pass, so that a matrix worked out earlier cannot be
        // reused; the source pixels are shared.
        TBinaryBitmap image(std::make_unique<THybridBinarizer>(source));
        benchmark::DoNotOptimize(image.blackMatrix());
    }
    setLabel(state, size);
}

void qrDetect(benchmark::State& state) {
    const TSize size = sizeOf(state);
    TBinaryBitmap image(std::make_unique<THybridBinarizer>(makePicture(size.width, size.height, size.scale)));
    // Binarized once before the loop, so that the loop times detection alone. The matrix is a
    // plain pointer obtained from the image, which stays in scope until the loop is over.
    const TBitMatrix* matrix = image.blackMatrix();
    for (auto _ : state) {
        auto detected = qrcode::TDetector(*matrix).detect(nullptr);
        if (!detected) state.SkipWithError("symbol not found");
        benchmark::DoNotOptimize(detected);
    }
    setLabel(state, size);
}

void qrDecodeGrid(benchmark::State& state) {
    const TSize size = sizeOf(state);
    TBinaryBitmap image(std::make_unique<THybridBinarizer>(makePicture(size.width, size.height, size.scale)));
    auto detected = qrcode::TDetector(*image.blackMatrix()).detect(nullptr);
    if (!detected) {
        state.SkipWithError("symbol not found");
        // Leaves before the loop, as the loop dereferences the detection result.
        return;
    }
    qrcode::TQRDecoder decoder;
    for (auto _ : state) {
        // The copy is made inside the timed loop, so its cost is part of the figure.
        TBitMatrix grid = detected->bits; // decoding unmasks the grid in place
        auto result = decoder.decode(grid, nullptr);
        if (!result) state.SkipWithError("grid not decoded");
        benchmark::DoNotOptimize(result);
    }
    setLabel(state, size);
}

// The whole default scan: every one-dimensional reader tries the picture first, then the QR
// reader finds the symbol.
void qrScanDefault(benchmark::State& state) {
    const TSize size = sizeOf(state);
    // Hands over the grey bytes themselves rather than a luminance source, unlike the other
    // benchmarks here.
    runDefaultScan(state, makeGrey(size.width, size.height, size.scale), size, TBarcodeFormat::QR_CODE);
}

} // namespace

// The argument reaches the benchmark functions through the state, from which sizeOf gets the
// width, height and scale.
BENCHMARK(qrScanDefault)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(qrReadWhole)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(qrBinarize)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(qrDetect)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
// Reported in microseconds, as this stage works on the modules of one symbol and not on the pixels
// of a picture.
BENCHMARK(qrDecodeGrid)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
