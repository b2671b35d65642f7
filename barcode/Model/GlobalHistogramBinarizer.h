#pragma once
// Row binarization with a histogram of the row and a sharpening filter.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "barcode/Model/Binarizer.h"

namespace barcode {

class TGlobalHistogramBinarizer : public TBinarizer {
public:
    static constexpr int HISTOGRAM_BITS = 5;
    static constexpr int HISTOGRAM_SHIFT = 8 - HISTOGRAM_BITS;
    static constexpr int HISTOGRAM_BUCKETS = 1 << HISTOGRAM_BITS;

    explicit TGlobalHistogramBinarizer(std::shared_ptr<TLuminanceSource> source) : TBinarizer(std::move(source)) {}

    bool getBlackRow(int y, TBitArray& row) override;
    const TBitMatrix* blackMatrix() override { return nullptr; }
    std::unique_ptr<TBinarizer> createBinarizer(std::shared_ptr<TLuminanceSource> source) const override;

    // The luminance below which a pixel is black, or -1 when the histogram has no usable valley.
    static int estimateBlackPoint(std::span<const int> buckets);

private:
    // Working storage of this instance, reused from row to row.
    std::vector<uint8_t> FLuminances;
    std::array<int, HISTOGRAM_BUCKETS> FBuckets{};
};

} // namespace barcode
