#pragma once
// UPC-E: six zero-suppressed digits whose parities carry the number system and the check digit.

#include "barcode/OneD/UPCEANReader.h"

namespace barcode {

class TUPCEReader : public TUPCEANReader {
public:
    static constexpr std::array<int, 6> UPCE_END_GUARD = {1, 1, 1, 1, 1, 1};
    // Parity bit sets (bit 5 for the first digit, set = even) per number system and check digit.
    static constexpr std::array<std::array<int, 10>, 2> UPCE_PARITY_PATTERNS = {{
        {56, 52, 50, 49, 44, 38, 35, 42, 41, 37},
        {7, 11, 13, 14, 19, 25, 28, 21, 22, 26},
    }};

    int decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) override;
    TBarcodeFormat barcodeFormat() const override { return TBarcodeFormat::UPC_E; }

    // The 12-digit UPC-A form of an 8-digit UPC-E text; empty for text of another length.
    static std::string convertUPCEtoUPCA(std::string_view upce);

protected:
    std::optional<TGuardRange> findEndGuard(const TBitArray& row, int endStart) override;
    bool verifyCheckDigit(const std::string& text) override;
};

} // namespace barcode
