// The whole default scan (TScanManager without hints, as readbarcode runs it) on a grey picture.
// Input: the width in two bytes (1 + value % 1024), then the grey levels row by row; the height is
// what the bytes fill.

#include <cstddef>
#include <cstdint>

#include "barcode/Model/Bitmap.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/OnePass/ScanManager.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const int width = 1 + input.word() % 1024;
    const auto grey = input.rest();
    const int height = static_cast<int>(grey.size() / static_cast<size_t>(width));
    if (height == 0) return 0;
    barcode::TBitmap bitmap(width, height);
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i)
        for (size_t channel = 0; channel < 3; ++channel) bitmap.pixels[i * 3 + channel] = grey[i];
    try {
        barcode::TScanManager manager;
        const auto result = manager.scan(bitmap);
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // The documented errors that end a scan.
    }
    return 0;
}
