#pragma once
// The black-and-white picture handed to the readers: rows on demand, the whole matrix cached.

#include <memory>

#include "barcode/Binarizer.h"

namespace barcode {

class TBinaryBitmap {
public:
    explicit TBinaryBitmap(std::unique_ptr<TBinarizer> binarizer); // raises "Binarizer must be non-null."

    int Width() const { return FBinarizer->Width(); }
    int Height() const { return FBinarizer->Height(); }
    TBinarizer& Binarizer() const { return *FBinarizer; }

    // The whole picture binarized, computed on first use; null when the binarizer cannot make it
    // (a null answer is not remembered).
    const TBitMatrix* BlackMatrix();
    bool getBlackRow(int y, TBitArray& row) { return FBinarizer->GetBlackRow(y, row); }

    bool RotateSupported() const { return FBinarizer->LuminanceSource().RotateSupported(); }
    // A new binary bitmap over the picture turned by 90 degrees counter-clockwise.
    std::unique_ptr<TBinaryBitmap> rotateCounterClockwise() const;

private:
    std::unique_ptr<TBinarizer> FBinarizer;
    const TBitMatrix* FMatrix = nullptr;
};

} // namespace barcode
