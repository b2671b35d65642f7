#pragma once
// Whole-picture binarization with thresholds computed locally on 8 x 8 blocks.

#include <memory>

#include "barcode/Model/GlobalHistogramBinarizer.h"

namespace barcode {

class THybridBinarizer : public TGlobalHistogramBinarizer {
public:
    static constexpr int MINIMUM_DIMENSION = 40;

    explicit THybridBinarizer(std::shared_ptr<TLuminanceSource> source)
        : TGlobalHistogramBinarizer(std::move(source)) {}

    // Computed once; null for pictures under 40 pixels in either direction.
    const TBitMatrix* blackMatrix() override;
    std::unique_ptr<TBinarizer> createBinarizer(std::shared_ptr<TLuminanceSource> source) const override;

private:
    std::unique_ptr<TBitMatrix> FMatrix;
};

} // namespace barcode
