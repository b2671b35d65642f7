#pragma once
// The black-and-white picture handed to the readers: rows on demand, the whole matrix cached.

#include <memory>
#include <optional>
#include <vector>

#include "barcode/Model/Binarizer.h"

namespace barcode {

class TBinaryBitmap {
public:
    explicit TBinaryBitmap(std::unique_ptr<TBinarizer> binarizer); // raises "Binarizer must be non-null."

    int width() const { return FBinarizer->width(); }
    int height() const { return FBinarizer->height(); }
    TBinarizer& binarizer() const { return *FBinarizer; }

    // The whole picture binarized, computed on first use; null when the binarizer cannot make it
    // (a null answer is not remembered).
    const TBitMatrix* blackMatrix();
    // Row y binarized on its own. Every one-dimensional reader asks for the same rows, so each row
    // is binarized once and later requests copy it; `row` is resized as the binarizer would.
    bool getBlackRow(int y, TBitArray& row);

    bool rotateSupported() const { return FBinarizer->luminanceSource().rotateSupported(); }
    // A new binary bitmap over the picture turned by 90 degrees counter-clockwise.
    std::unique_ptr<TBinaryBitmap> rotateCounterClockwise() const;

private:
    std::unique_ptr<TBinarizer> FBinarizer;
    const TBitMatrix* FMatrix = nullptr;
    struct TCachedRow {
        bool black;
        TBitArray bits;
    };
    std::vector<std::optional<TCachedRow>> FRows; // by row number, filled on first request
};

} // namespace barcode
