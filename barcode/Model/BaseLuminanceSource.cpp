/*
 * Implements cropping, rotation and row access over one packed row-major byte array. Crop and
 * rotation build a new array and pass it to createFromLuminances, so the derived class decides the
 * type of the result, while inversion wraps this object instead.
 */
#include "barcode/Model/BaseLuminanceSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "barcode/Common/Exceptions.h"
#include "barcode/Model/InvertedLuminanceSource.h"

namespace barcode {

namespace {
// Tests the sides before the casts, since a negative int would become a huge size_t.
size_t area(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}
} // namespace

TBaseLuminanceSource::TBaseLuminanceSource(int width, int height)
    : TLuminanceSource(width, height), FLuminances(area(width, height), 0) {}

TBaseLuminanceSource::TBaseLuminanceSource(const std::vector<uint8_t>& luminanceArray, int width, int height)
    : TBaseLuminanceSource(width, height) {
    std::copy_n(luminanceArray.begin(), std::min(luminanceArray.size(), FLuminances.size()), FLuminances.begin());
}

// The caller must keep y within the height, as it is not checked here. A longer buffer keeps its
// size, and its bytes past the width are left as they were.
const uint8_t* TBaseLuminanceSource::getRow(int y, std::vector<uint8_t>& row) {
    if (row.size() < static_cast<size_t>(FWidth)) row.assign(static_cast<size_t>(FWidth), 0);
    if (FWidth > 0)
        std::memcpy(row.data(), FLuminances.data() + static_cast<size_t>(y) * static_cast<size_t>(FWidth),
                    static_cast<size_t>(FWidth));
    return row.data();
}

std::shared_ptr<TLuminanceSource> TBaseLuminanceSource::crop(int left, int top, int width, int height) {
    // The sums are made in 64 bits so that a large left plus width cannot overflow int and slip
    // past the test.
    if (int64_t{left} + width > FWidth || int64_t{top} + height > FHeight)
        throw EArgumentError("Crop rectangle does not fit within image data.");
    if (left < 0 || top < 0 || width < 0 || height < 0)
        throw EArgumentError("Crop rectangle does not fit within image data.");
    std::vector<uint8_t> cropped(area(width, height));
    for (int i = 0; i < height; ++i)
        std::copy_n(FLuminances.begin() + static_cast<ptrdiff_t>((top + i) * static_cast<ptrdiff_t>(FWidth) + left),
                    width, cropped.begin() + static_cast<ptrdiff_t>(i) * width);
    return createFromLuminances(std::move(cropped), width, height);
}

// shared_from_this needs this object to be owned by a shared_ptr already; otherwise it throws.
std::shared_ptr<TLuminanceSource> TBaseLuminanceSource::invert() {
    return std::make_shared<TInvertedLuminanceSource>(shared_from_this());
}

std::shared_ptr<TLuminanceSource> TBaseLuminanceSource::rotateCounterClockwise() {
    const int W = FWidth, H = FHeight;
    // Pixel (x, y) moves to row W-1-x, column y. In a 3 x 2 picture the top right pixel (2, 0)
    // lands at row 0, column 0.
    std::vector<uint8_t> rotated(area(W, H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            rotated[static_cast<size_t>(W - 1 - x) * static_cast<size_t>(H) + static_cast<size_t>(y)] =
                FLuminances[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)];
    return createFromLuminances(std::move(rotated), H, W);
}

} // namespace barcode
