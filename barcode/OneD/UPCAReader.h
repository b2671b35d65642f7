#pragma once
// UPC-A: read as EAN-13 and, when the leading digit is 0, reported as the 12-digit UPC-A number.

#include "barcode/OneD/EAN13Reader.h"

namespace barcode {

class TUPCAReader : public TUPCEANReader {
public:
    using TUPCEANReader::decode;
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const THints* hints) override;
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, TGuardRange startGuardRange,
                                           const THints* hints);

    int decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) override;
    TBarcodeFormat barcodeFormat() const override { return TBarcodeFormat::UPC_A; }

    // Drops the leading 0 of an EAN-13 result and marks it UPC-A; other results pass unchanged.
    static std::unique_ptr<TReadResult> toUPCAResult(std::unique_ptr<TReadResult> result);

private:
    TEAN13Reader FEan13Reader;
};

} // namespace barcode
