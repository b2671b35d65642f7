// The GIF loader on its own: the input is the file.

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/GifFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bitmap = barcode::decodeGif(std::span<const uint8_t>(data, size));
    // A decoded picture must be exactly as large as it says.
    if (bitmap && bitmap->pixels.size() != static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 3)
        __builtin_trap();
    return 0;
}
