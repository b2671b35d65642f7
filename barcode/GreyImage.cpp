#include "barcode/GreyImage.h"

#include <bit>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace barcode {

void reserveGreyPixels(std::vector<uint8_t>& pixels, size_t count) {
    pixels.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole large pages inside the buffer are advised; the advice is a hint, so a
    // refusal changes nothing.
    constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(pixels.data());
    const uintptr_t first = (begin + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const uintptr_t end = (begin + pixels.capacity()) & ~(LARGE_PAGE - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

void appendGreyOfBgr(std::vector<uint8_t>& grey, const uint8_t* bgr, size_t count) {
    const size_t start = grey.size();
    grey.resize(start + count);
    uint8_t* out = grey.data() + start;
    for (size_t i = 0; i < count; ++i, bgr += 3) out[i] = greyLevel(bgr[2], bgr[1], bgr[0]);
}

void appendGreyOfBgrx(std::vector<uint8_t>& grey, const uint8_t* bgrx, size_t count) {
    const size_t start = grey.size();
    grey.resize(start + count);
    uint8_t* out = grey.data() + start;
    // One 32-bit word per pixel lets the compiler weigh several pixels per instruction.
    for (size_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, bgrx + 4 * i, sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            out[i] = greyLevel((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
        else
            out[i] = greyLevel((word >> 8) & 0xFF, (word >> 16) & 0xFF, word >> 24);
    }
}

} // namespace barcode
