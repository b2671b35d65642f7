/*
 * Turns one row of luminances into black and white bits with a single threshold for the whole row.
 * getBlackRow() counts the pixels into coarse buckets, and estimateBlackPoint() picks a valley
 * between two peaks of that histogram, or returns -1 to make the row fail. The buckets and the
 * luminance buffer are members reused by each call, so concurrent calls on one object would clash.
 */
#include "barcode/GlobalHistogramBinarizer.h"

#include <algorithm>

namespace barcode {

std::unique_ptr<TBinarizer> TGlobalHistogramBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
    return std::make_unique<TGlobalHistogramBinarizer>(std::move(source));
}

bool TGlobalHistogramBinarizer::getBlackRow(int y, TBitArray& row) {
    const int width = FSource->width();
    if (row.size() >= width && width > 0)
        row.clear();
    else
        row = TBitArray(std::max(width, 1));
    FBuckets.fill(0);
    const uint8_t* pixels = FSource->getRow(y, FLuminances);
    for (int x = 0; x < width; ++x) ++FBuckets[static_cast<size_t>(pixels[x] >> HISTOGRAM_SHIFT)];
    const int blackPoint = estimateBlackPoint(FBuckets);
    if (blackPoint < 0) return false;

    // Sharpening needs a neighbour on both sides, so narrower rows succeed with no bit set.
    if (width < 3) return true;
    // Sharpen with the neighbours, then threshold; the first and last pixels stay white.
    int left = pixels[0], center = pixels[1];
    for (int x = 1; x < width - 1; ++x) {
        // Flat areas keep their value, (4c - 2c) / 2 = c, while a pixel of 100 between two of 200
        // drops to 0.
        const int right = pixels[x + 1];
        // Arithmetic shift on purpose: the sharpened value may be negative.
        if (((center * 4) - left - right) >> 1 < blackPoint) row.setBit(x, true);
        left = center;
        center = right;
    }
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

    int secondPeak = 0;
    long long secondPeakScore = 0;
    for (int x = 0; x < numBuckets; ++x) {
        const long long distance = x - firstPeak;
        // Squaring the distance lets a smaller but distant peak beat the shoulder of the first
        // one.
        const long long score = buckets[static_cast<size_t>(x)] * distance * distance;
        if (score > secondPeakScore) {
            secondPeak = x;
            secondPeakScore = score;
        }
    }
    if (firstPeak > secondPeak) std::swap(firstPeak, secondPeak);

    // Peaks too close together: the row is too uniform to tell black from white.
    if (secondPeak - firstPeak <= numBuckets >> 4) return -1;

    int bestValley = secondPeak - 1;
    long long bestValleyScore = -1;
    // The squared factor pulls the choice towards the brighter peak: with empty buckets between
    // peaks 4 and 24, bucket 17 wins.
    for (int x = secondPeak - 1; x > firstPeak; --x) {
        const long long fromFirst = x - firstPeak;
        const long long score =
            fromFirst * fromFirst * (secondPeak - x) * (maxBucketCount - buckets[static_cast<size_t>(x)]);
        if (score > bestValleyScore) {
            bestValley = x;
            bestValleyScore = score;
        }
    }
    return bestValley << HISTOGRAM_SHIFT;
}

} // namespace barcode
