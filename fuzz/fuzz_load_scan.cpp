// Bytes + extension -> load -> scan. The first input byte picks the extension, the rest is the file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "barcode/Common/Exceptions.h"
#include "barcode/OnePass/ScanManager.h"
#include "picture/PictureLoader.h"

namespace {
constexpr std::array<std::string_view, 8> kExtensions = {"bmp", "png", "jpg", "tif", "ico", "jpeg", "tiff", "wmf"};
// Scanning time grows with the picture; larger pictures only exercise the loaders.
constexpr long long kMaxScannedPixels = 1 << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view extension = kExtensions[data[0] % kExtensions.size()];
    auto bitmap = barcode::loadPictureFromMemory(std::span<const uint8_t>(data + 1, size - 1), extension);
    if (!bitmap) return 0;
    if (static_cast<long long>(bitmap->width) * bitmap->height > kMaxScannedPixels) return 0;
    try {
        barcode::TScanManager manager;
        auto result = manager.scan(*bitmap);
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // Errors that end a scan are part of the contract; crashes and sanitizer reports are not.
    }
    return 0;
}
