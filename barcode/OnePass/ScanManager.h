#pragma once
// The library's front door: one scan of a picture (24-bit or grey levels), with an optional
// second attempt on the inverted image.

#include <memory>

#include "barcode/Model/Bitmap.h"
#include "barcode/Model/GreyImage.h"
#include "barcode/Model/LuminanceSource.h"
#include "barcode/OnePass/MultiFormatReader.h"

namespace barcode {

class TScanManager {
public:
    // `format` (NONE for no restriction) is put first in the POSSIBLE_FORMATS list of the hints.
    explicit TScanManager(TBarcodeFormat format = TBarcodeFormat::NONE, std::unique_ptr<THints> hints = nullptr);

    // A new result, or null when nothing was found. Errors raised while decoding propagate; a
    // bitmap whose width and height disagree with the size of its pixels raises EArgumentError.
    std::unique_ptr<TReadResult> scan(const TBitmap& bitmapForScan);
    // The same scan on grey levels (see greyLevel for how colour becomes grey); the image's
    // pixels are taken over without a copy. Reads exactly as the bitmap the grey levels came from.
    std::unique_ptr<TReadResult> scan(TGreyImage grey);
    // The same scan on any luminance source; inversion, when enabled, needs its invert().
    std::unique_ptr<TReadResult> scan(const std::shared_ptr<TLuminanceSource>& source);

    const TResultPointCallback& onResultPoint() const { return FResultPointEvent; }
    // Installs (or, when empty, removes) the callback that receives located points.
    void setOnResultPoint(TResultPointCallback callback);

    const THints& hints() const { return *FHints; }
    const TMultiFormatReader& reader() const { return FMultiFormatReader; }
    TMultiFormatReader& reader() { return FMultiFormatReader; }
    bool inversionEnabled() const { return FEnableInversion; }

private:
    bool FEnableInversion = false;
    std::unique_ptr<THints> FHints;
    TResultPointCallback FResultPointEvent;
    TMultiFormatReader FMultiFormatReader;
};

} // namespace barcode
