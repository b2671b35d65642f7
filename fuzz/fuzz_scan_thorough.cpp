// The public entry point in thorough mode (scan lines at every angle, scaled and inverted
// pictures, every symbol) on a grey picture. Input: the width in two bytes (1 + value % 1024),
// an option byte (maximum symbols, inversion, pure, GS1, two threads), then the grey levels row by row; the
// height is what the bytes fill, at most 16384 pixels in all.

#include <cstddef>
#include <cstdint>

#include "barcode/ReadBarcode.h"
#include "fuzz/FuzzInput.h"

namespace {
constexpr int kMaxPixels = 1 << 14;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int width = 1 + input.word() % 1024;
    const uint8_t optionByte = input.byte();
    const auto grey = input.rest();
    const int height = static_cast<int>(grey.size() / static_cast<size_t>(width));
    // The thorough scan repeats its work over angles and scales: small pictures keep runs fast.
    if (height == 0 || width * height > kMaxPixels) return 0;
    barcode::ScanOptions options;
    options.mode = barcode::ScanMode::Thorough;
    options.maxSymbols = optionByte & 3;
    if (optionByte & 4) options.inverted = (optionByte & 8) != 0;
    options.pure = (optionByte & 16) != 0;
    options.gs1 = (optionByte & 32) != 0;
    options.threads = (optionByte & 64) != 0 ? 2 : 1;
    // Without a timeout and with valid options, no error may escape.
    const auto symbols =
        barcode::scan(barcode::ImageView(grey.data(), width, height, barcode::PixelLayout::Grey), options);
    (void)symbols;
    return 0;
}
