#pragma once
// A view of another source with every grey level v replaced by 255 - v.

#include "barcode/LuminanceSource.h"

namespace barcode {

class TInvertedLuminanceSource : public TLuminanceSource {
public:
    explicit TInvertedLuminanceSource(std::shared_ptr<TLuminanceSource> delegate);

    const std::vector<uint8_t>& Matrix() override; // computed on first use, then cached
    const uint8_t* getRow(int y, std::vector<uint8_t>& row) override;
    std::shared_ptr<TLuminanceSource> crop(int left, int top, int width, int height) override;
    // Inverting an inverted view gives back the very source that was inverted.
    std::shared_ptr<TLuminanceSource> invert() override { return delegate; }
    std::shared_ptr<TLuminanceSource> rotateCounterClockwise() override;
    std::shared_ptr<TLuminanceSource> rotateCounterClockwise45() override;
    bool RotateSupported() const override { return delegate->RotateSupported(); }
    bool CropSupported() const override { return delegate->CropSupported(); }

private:
    std::shared_ptr<TLuminanceSource> delegate;
    std::vector<uint8_t> invertedMatrix;
};

} // namespace barcode
