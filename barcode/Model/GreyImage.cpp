#include "barcode/Model/GreyImage.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace barcode {

void reserveGreyPixels(std::vector<uint8_t>& pixels, size_t count) {
    pixels.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole large pages inside the buffer are advised; the advice is a hint, so a
    // refusal changes nothing.
    constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(pixels.data());
    const uintptr_t skip = (LARGE_PAGE - begin % LARGE_PAGE) % LARGE_PAGE;
    if (pixels.capacity() > skip) {
        const uintptr_t length = (pixels.capacity() - skip) & ~(LARGE_PAGE - 1);
        if (length > 0) madvise(pixels.data() + skip, length, MADV_HUGEPAGE);
    }
#endif
}

void appendGreyOfBgr(std::vector<uint8_t>& grey, const uint8_t* bgr, size_t count) {
    const size_t start = grey.size();
    grey.resize(start + count);
    uint8_t* out = grey.data() + start;
    for (size_t i = 0; i < count; ++i, bgr += 3) out[i] = greyLevel(bgr[2], bgr[1], bgr[0]);
}

namespace {

#if defined(__SSE2__)
// Grey levels of four pixels (blue, green, red, unused) as four 32-bit lanes.
__m128i greyOfFour(__m128i pixels) {
    // Each pixel's bytes widened to 16 bits and multiplied pairwise with its weights: the lanes
    // then hold blue*1181 + green*11721 and red*3482 + 0 for every pixel, which fits 32 bits.
    const __m128i weights = _mm_set_epi16(0, 3482, 11721, 1181, 0, 3482, 11721, 1181);
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), weights);
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), weights);
    const __m128 lowF = _mm_castsi128_ps(low), highF = _mm_castsi128_ps(high);
    const __m128i blueGreen = _mm_castps_si128(_mm_shuffle_ps(lowF, highF, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i red = _mm_castps_si128(_mm_shuffle_ps(lowF, highF, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_srli_epi32(_mm_add_epi32(blueGreen, red), 14);
}
#endif

} // namespace

void appendGreyOfBgrx(std::vector<uint8_t>& grey, const uint8_t* bgrx, size_t count) {
    const size_t start = grey.size();
    grey.resize(start + count);
    uint8_t* out = grey.data() + start;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen pixels a step, with the same weighting as greyLevel.
    for (; i + 16 <= count; i += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(bgrx + 4 * i);
        const __m128i a = greyOfFour(_mm_loadu_si128(in)), b = greyOfFour(_mm_loadu_si128(in + 1));
        const __m128i c = greyOfFour(_mm_loadu_si128(in + 2)), d = greyOfFour(_mm_loadu_si128(in + 3));
        const __m128i levels = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), levels);
    }
#endif
    for (; i < count; ++i) {
        const uint8_t* pixel = bgrx + 4 * i;
        out[i] = greyLevel(pixel[2], pixel[1], pixel[0]);
    }
}

} // namespace barcode
