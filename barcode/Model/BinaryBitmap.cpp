#include "barcode/Model/BinaryBitmap.h"

#include <algorithm>
#include <string>

#include "barcode/Common/Exceptions.h"

namespace barcode {

TBinaryBitmap::TBinaryBitmap(std::unique_ptr<TBinarizer> binarizer) : FBinarizer(std::move(binarizer)) {
    if (!FBinarizer) throw EArgumentError("Binarizer must be non-null.");
}

const TBitMatrix* TBinaryBitmap::blackMatrix() {
    if (FMatrix == nullptr) FMatrix = FBinarizer->blackMatrix();
    return FMatrix;
}

bool TBinaryBitmap::getBlackRow(int y, TBitArray& row) {
    const int height = this->height();
    // The luminance sources read rows unchecked; a row outside the picture is refused here.
    if (y < 0 || y >= height) throw EArgumentError("Requested row is outside the image: " + std::to_string(y));
    if (FRows.empty()) FRows.resize(static_cast<size_t>(height));
    std::optional<TCachedRow>& cached = FRows[static_cast<size_t>(y)];
    if (!cached) {
        TBitArray bits;
        const bool black = FBinarizer->getBlackRow(y, bits);
        cached.emplace(TCachedRow{black, std::move(bits)});
    }
    const TBitArray& bits = cached->bits;
    const int width = this->width();
    if (row.size() >= width && width > 0) {
        // A row at least as long keeps its size; bits past the picture's width stay clear.
        row.clear();
        std::copy(bits.bits().begin(), bits.bits().end(), row.bits().begin());
    } else {
        row = bits;
    }
    return cached->black;
}

std::unique_ptr<TBinaryBitmap> TBinaryBitmap::rotateCounterClockwise() const {
    auto rotated = FBinarizer->luminanceSource().rotateCounterClockwise();
    return std::make_unique<TBinaryBitmap>(FBinarizer->createBinarizer(std::move(rotated)));
}

} // namespace barcode
