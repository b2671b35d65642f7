/*
 * Presents another luminance source with its grey levels inverted, leaving that source unchanged.
 * Whole-picture reads come from a cached inverted copy, while single rows are inverted anew on
 * each call in the caller's buffer. Crops and rotations are left to the delegate, and their result
 * is wrapped again.
 */
#include "barcode/Model/InvertedLuminanceSource.h"

#include "barcode/Common/Exceptions.h"

namespace barcode {

// The sizes are read before the source is moved into the member, because the base class is
// initialised first. A null source counts as 0 x 0 there, so that the check in the body is reached
// and can throw.
TInvertedLuminanceSource::TInvertedLuminanceSource(std::shared_ptr<TLuminanceSource> source)
    : TLuminanceSource(source ? source->width() : 0, source ? source->height() : 0), FDelegate(std::move(source)) {
    if (!FDelegate) throw EArgumentError("Source must be non-null.");
}

const std::vector<uint8_t>& TInvertedLuminanceSource::matrix() {
    // Later changes to the delegate's pixels do not show here once the copy exists, though getRow
    // still sees them.
    if (FInvertedMatrix.empty()) {
        const std::vector<uint8_t>& matrix = FDelegate->matrix();
        FInvertedMatrix.resize(matrix.size());
        for (size_t i = 0; i < matrix.size(); ++i) FInvertedMatrix[i] = static_cast<uint8_t>(255 - matrix[i]);
    }
    return FInvertedMatrix;
}

const uint8_t* TInvertedLuminanceSource::getRow(int y, std::vector<uint8_t>& row) {
    const uint8_t* source = FDelegate->getRow(y, row);
    // The delegate fills `row` (array-backed sources always do); invert in place.
    if (source != row.data()) row.assign(source, source + FWidth);
    for (int x = 0; x < FWidth; ++x)
        row[static_cast<size_t>(x)] = static_cast<uint8_t>(255 - row[static_cast<size_t>(x)]);
    return row.data();
}

std::shared_ptr<TLuminanceSource> TInvertedLuminanceSource::crop(int left, int top, int width, int height) {
    return std::make_shared<TInvertedLuminanceSource>(FDelegate->crop(left, top, width, height));
}

std::shared_ptr<TLuminanceSource> TInvertedLuminanceSource::rotateCounterClockwise() {
    return std::make_shared<TInvertedLuminanceSource>(FDelegate->rotateCounterClockwise());
}

std::shared_ptr<TLuminanceSource> TInvertedLuminanceSource::rotateCounterClockwise45() {
    return std::make_shared<TInvertedLuminanceSource>(FDelegate->rotateCounterClockwise45());
}

} // namespace barcode
