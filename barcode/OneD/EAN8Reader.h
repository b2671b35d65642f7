#pragma once
// EAN-8: four odd-parity digits on each side of the centre guard.

#include "barcode/OneD/UPCEANReader.h"

namespace barcode {

class TEAN8Reader : public TUPCEANReader {
public:
    int decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) override;
    TBarcodeFormat barcodeFormat() const override { return TBarcodeFormat::EAN_8; }
};

} // namespace barcode
