/*
 * Keeps the matrix pointer its binarizer returns for later calls, while rotation builds a separate
 * bitmap with a new binarizer over the turned source.
 */
#include "barcode/BinaryBitmap.h"

#include "barcode/Exceptions.h"

namespace barcode {

TBinaryBitmap::TBinaryBitmap(std::unique_ptr<TBinarizer> binarizer) : FBinarizer(std::move(binarizer)) {
    // The other methods dereference the binarizer without checking it.
    if (!FBinarizer) throw EArgumentError("Binarizer must be non-null.");
}

const TBitMatrix* TBinaryBitmap::BlackMatrix() {
    if (FMatrix == nullptr) FMatrix = FBinarizer->BlackMatrix();
    return FMatrix;
}

std::unique_ptr<TBinaryBitmap> TBinaryBitmap::rotateCounterClockwise() const {
    auto rotated = FBinarizer->LuminanceSource().rotateCounterClockwise();
    return std::make_unique<TBinaryBitmap>(FBinarizer->createBinarizer(std::move(rotated)));
}

} // namespace barcode
