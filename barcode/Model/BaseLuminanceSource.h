#pragma once
// A luminance source backed by one array of width x height bytes.

#include "barcode/Model/LuminanceSource.h"

namespace barcode {

class TBaseLuminanceSource : public TLuminanceSource {
public:
    TBaseLuminanceSource(int width, int height);
    // Takes the first width*height bytes of the array (as many as it has; the rest stay 0).
    TBaseLuminanceSource(const std::vector<uint8_t>& luminanceArray, int width, int height);

    const std::vector<uint8_t>& matrix() override { return FLuminances; }
    const uint8_t* getRow(int y, std::vector<uint8_t>& row) override;
    std::shared_ptr<TLuminanceSource> crop(int left, int top, int width, int height) override;
    std::shared_ptr<TLuminanceSource> invert() override;
    std::shared_ptr<TLuminanceSource> rotateCounterClockwise() override;
    bool rotateSupported() const override { return true; }
    bool cropSupported() const override { return true; }
    bool inversionSupported() const override { return true; }

    // A new source of the same class holding the given array.
    virtual std::shared_ptr<TLuminanceSource> createFromLuminances(std::vector<uint8_t> luminanceArray, int width,
                                                                   int height) = 0;

protected:
    std::vector<uint8_t> FLuminances;
};

} // namespace barcode
