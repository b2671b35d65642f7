#pragma once
// A view of another source with every grey level v replaced by 255 - v.

#include "barcode/Model/LuminanceSource.h"

namespace barcode {

class TInvertedLuminanceSource : public TLuminanceSource {
public:
    explicit TInvertedLuminanceSource(std::shared_ptr<TLuminanceSource> delegate);

    const std::vector<uint8_t>& matrix() override; // computed on first use, then cached
    const uint8_t* getRow(int y, std::vector<uint8_t>& row) override;
    std::shared_ptr<TLuminanceSource> crop(int left, int top, int width, int height) override;
    // Inverting an inverted view gives back the very source that was inverted.
    std::shared_ptr<TLuminanceSource> invert() override { return FDelegate; }
    std::shared_ptr<TLuminanceSource> rotateCounterClockwise() override;
    std::shared_ptr<TLuminanceSource> rotateCounterClockwise45() override;
    bool rotateSupported() const override { return FDelegate->rotateSupported(); }
    bool cropSupported() const override { return FDelegate->cropSupported(); }

private:
    std::shared_ptr<TLuminanceSource> FDelegate;
    std::vector<uint8_t> FInvertedMatrix;
};

} // namespace barcode
