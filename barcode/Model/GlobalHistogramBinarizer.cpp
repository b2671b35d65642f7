/*
 * Turns one row of grey pixels into black and white bits. getBlackRow counts the pixels into
 * buckets of similar brightness, estimateBlackPoint picks two peaks and the valley between them,
 * and the sharpened pixels are compared with that level. The luminance buffer and the buckets are
 * members overwritten by each call, so one instance cannot serve two threads at once.
 */
#include "barcode/Model/GlobalHistogramBinarizer.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace barcode {

std::unique_ptr<TBinarizer> TGlobalHistogramBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
    return std::make_unique<TGlobalHistogramBinarizer>(std::move(source));
}

bool TGlobalHistogramBinarizer::getBlackRow(int y, TBitArray& row) {
    const int width = FSource->width();
    // A row that is long enough is reused and may stay longer than the picture is wide; otherwise
    // a new one is made, with at least one bit.
    if (row.size() >= width && width > 0)
        row.clear();
    else
        row = TBitArray(std::max(width, 1));
    FBuckets.fill(0);
    const uint8_t* pixels = FSource->getRow(y, FLuminances);
    for (int x = 0; x < width; ++x) ++FBuckets[static_cast<size_t>(pixels[x] >> HISTOGRAM_SHIFT)];
    const int blackPoint = estimateBlackPoint(FBuckets);
    if (blackPoint < 0) return false;

    // No pixel here has a neighbour on both sides, so the row stays white.
    if (width < 3) return true;
    // Sharpen with the neighbours, then threshold; the first and last pixels stay white.
    auto sharpenedBlack = [&](int x) {
        // Arithmetic shift on purpose: the sharpened value may be negative.
        return ((pixels[x] * 4) - pixels[x - 1] - pixels[x + 1]) >> 1 < blackPoint;
    };
    int x = 1;
#if defined(__SSE2__)
    // Sixteen pixels a step, filling half a word of the row at a time: the first word is left to
    // the plain loop (its first pixel stays white), the last step must read one pixel past its end.
    for (; x < 32 && x < width - 1; ++x)
        if (sharpenedBlack(x)) row.setBit(x, true);
    // Sharpened values run from -510 to 1020 before the shift, so signed 16-bit lanes hold them.
    const __m128i zero = _mm_setzero_si128(), limit = _mm_set1_epi16(static_cast<short>(blackPoint));
    auto sharpenedHalf = [&](__m128i (*widen)(__m128i, __m128i), __m128i left, __m128i center, __m128i right) {
        const __m128i value =
            _mm_sub_epi16(_mm_sub_epi16(_mm_slli_epi16(widen(center, zero), 2), widen(left, zero)), widen(right, zero));
        return _mm_cmplt_epi16(_mm_srai_epi16(value, 1), limit);
    };
    // Whenever the loop below runs, x starts at 32 and stays a multiple of 16, so a step fills
    // exactly the lower or upper half of one word.
    std::vector<uint32_t>& words = row.bits();
    for (; x + 16 < width; x += 16) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x - 1));
        const __m128i center = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x + 1));
        const __m128i low =
            sharpenedHalf([](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }, left, center, right);
        const __m128i high =
            sharpenedHalf([](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }, left, center, right);
        // Packing narrows the 16-bit masks to bytes in pixel order, and the mask then has one bit
        // per pixel, with pixel x lowest.
        const auto black = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        words[static_cast<size_t>(x >> 5)] |= black << (x & 31);
    }
#endif
    // Finishes what the wide steps left, or does the whole row without SSE2. With a black point of
    // 96, a pixel of 100 between two of 120 gives (400 - 240) >> 1 = 80 and turns black.
    for (; x < width - 1; ++x)
        if (sharpenedBlack(x)) row.setBit(x, true);
    return true;
}

int TGlobalHistogramBinarizer::estimateBlackPoint(std::span<const int> buckets) {
    const int numBuckets = static_cast<int>(buckets.size());
    int maxBucketCount = 0, firstPeak = 0, firstPeakSize = 0;
    for (int x = 0; x < numBuckets; ++x) {
        if (buckets[static_cast<size_t>(x)] > firstPeakSize) {
            firstPeak = x;
            firstPeakSize = buckets[static_cast<size_t>(x)];
        }
        maxBucketCount = std::max(maxBucketCount, buckets[static_cast<size_t>(x)]);
    }

    // The squared distance keeps the shoulder of the first peak from winning: with that peak at
    // bucket 2, 50 pixels in bucket 3 score 50, while 10 pixels in bucket 20 score 3240.
    int secondPeak = 0;
    long long secondPeakScore = 0;
    for (int x = 0; x < numBuckets; ++x) {
        const long long distance = x - firstPeak;
        const long long score = buckets[static_cast<size_t>(x)] * distance * distance;
        if (score > secondPeakScore) {
            secondPeak = x;
            secondPeakScore = score;
        }
    }
    // The valley search below needs the darker peak first.
    if (firstPeak > secondPeak) std::swap(firstPeak, secondPeak);

    // Peaks too close together: the row is too uniform to tell black from white.
    if (secondPeak - firstPeak <= numBuckets >> 4) return -1;

    int bestValley = secondPeak - 1;
    long long bestValleyScore = -1;
    for (int x = secondPeak - 1; x > firstPeak; --x) {
        const long long fromFirst = x - firstPeak;
        // Favours sparse buckets, and those nearer the brighter peak. With peaks at 4 and 24 and a
        // highest count of 100, an empty bucket 16 scores 144 * 8 * 100 = 115200, an empty bucket
        // 10 only 36 * 14 * 100 = 50400.
        const long long score =
            fromFirst * fromFirst * (secondPeak - x) * (maxBucketCount - buckets[static_cast<size_t>(x)]);
        if (score > bestValleyScore) {
            bestValley = x;
            bestValleyScore = score;
        }
    }
    // Scales the bucket back to a luminance, the lowest one it holds: bucket 12 gives 96.
    return bestValley << HISTOGRAM_SHIFT;
}

} // namespace barcode
