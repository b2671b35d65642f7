#pragma once
// EAN-13: the leading digit is carried by the parities of the six left-hand digits.

#include "barcode/OneD/UPCEANReader.h"

namespace barcode {

class TEAN13Reader : public TUPCEANReader {
public:
    // Parity bit set of the six left-hand digits (bit 5 for the first, set = even) per leading digit.
    static constexpr std::array<int, 10> PARITY_TO_FIRST_DIGIT = {0, 11, 13, 14, 19, 25, 28, 21, 22, 26};

    int decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) override;
    TBarcodeFormat barcodeFormat() const override { return TBarcodeFormat::EAN_13; }
};

} // namespace barcode
