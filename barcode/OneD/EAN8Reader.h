#pragma once
// EAN-8: four odd-parity digits on each side of the centre guard.

#include "barcode/OneD/UPCEANReader.h"

namespace barcode {

class TEAN8Reader : public TUPCEANReader {
public:
    int DecodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) override;
    TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::EAN_8; }
};

} // namespace barcode
