#pragma once
// Turns grey levels into black and white: single rows for the one-dimensional readers,
// the whole picture for the two-dimensional ones.

#include <memory>

#include "barcode/Common/BitArray.h"
#include "barcode/Common/BitMatrix.h"
#include "barcode/Model/LuminanceSource.h"

namespace barcode {

class TBinarizer {
public:
    explicit TBinarizer(std::shared_ptr<TLuminanceSource> source); // raises "Source must be non-null."
    virtual ~TBinarizer() = default;

    int width() const { return FSource->width(); }
    int height() const { return FSource->height(); }
    TLuminanceSource& luminanceSource() const { return *FSource; }
    const std::shared_ptr<TLuminanceSource>& sourcePtr() const { return FSource; }

    // Binarizes row y into `row` (reused when it holds at least Width() bits, otherwise replaced).
    // False when the row cannot be binarized.
    virtual bool getBlackRow(int y, TBitArray& row) = 0;
    // The whole picture, or null when this binarizer cannot make it.
    virtual const TBitMatrix* blackMatrix() = 0;
    virtual std::unique_ptr<TBinarizer> createBinarizer(std::shared_ptr<TLuminanceSource> source) const = 0;

protected:
    std::shared_ptr<TLuminanceSource> FSource;
};

} // namespace barcode
