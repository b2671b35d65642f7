// Load + grey conversion + black matrix for pictures of about 1, 4 and 12 megapixels.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "picture/PictureLoader.h"

namespace {

// A noisy picture with large dark blocks, stored as 24-bit BMP bytes (lossless, quick to make).
std::vector<uint8_t> makeBmp(int width, int height) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    // The three widths used below need no padding.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t imageSize = static_cast<uint32_t>(stride) * static_cast<uint32_t>(height);
    std::vector<uint8_t> file(54 + imageSize);
    // Writes byte by byte, lowest first, since BMP fields are little-endian whatever the host's
    // byte order.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B', file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    // The pixels start after the 14-byte file header and the 40-byte info header, hence 54 here
    // and in the buffer size.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1, file[28] = 24;
    put32(34, imageSize);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blocks of 37 x 23 pixels, dark where the two block indexes add up to a multiple of
            // three. With the noise, dark pixels lie in 40..71 and light ones in 200..231, so the
            // sum fits a byte.
            const int base = ((x / 37 + y / 23) % 3 == 0) ? 40 : 200;
            const uint8_t v = static_cast<uint8_t>(base + static_cast<int>(random() % 32));
            uint8_t* p =
                file.data() + 54 + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 3;
            p[0] = p[1] = p[2] = v;
        }
    return file;
}

void loadGreyBinarize(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    // The file is built before the loop, so only loading, grey conversion and binarizing are
    // timed.
    const std::vector<uint8_t> file = makeBmp(width, height);
    for (auto _ : state) {
        auto bitmap = barcode::loadPictureFromMemory(file, "bmp");
        auto source = barcode::TRGBLuminanceSource::createFromBitmap(*bitmap, bitmap->width, bitmap->height);
        barcode::TBinaryBitmap image(std::make_unique<barcode::THybridBinarizer>(source));
        benchmark::DoNotOptimize(image.blackMatrix());
    }
    // Throughput counts the bytes of the BMP file, headers included, not the grey pixels.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
    state.counters["megapixels"] = static_cast<double>(width) * height / 1e6;
}

} // namespace

BENCHMARK(loadGreyBinarize)->Args({1152, 864})->Args({2304, 1728})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
