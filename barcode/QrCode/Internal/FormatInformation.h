#pragma once
// The 15-bit format information of a QR symbol: error-correction level and data-mask reference,
// decoded with tolerance for up to three wrong bits.

#include <cstdint>
#include <optional>

#include "barcode/QrCode/Internal/ErrorCorrectionLevel.h"

namespace barcode::qrcode {

class TFormatInformation {
public:
    // From the five data bits: two level bits, then three mask bits.
    explicit TFormatInformation(int formatInfo);

    // Both read copies of the (masked) format information; nothing when neither copy is within
    // three bits of a valid code, also after retrying without the mask.
    static std::optional<TFormatInformation> decodeFormatInformation(int maskedFormatInfo1, int maskedFormatInfo2);
    // Number of differing bits among the 32 bits of a and b.
    static int numBitsDiffering(int a, int b);

    const TErrorCorrectionLevel& errorCorrectionLevel() const { return *FErrorCorrectionLevel; }
    uint8_t dataMask() const { return FDataMask; }

    bool operator==(const TFormatInformation& other) const {
        return FErrorCorrectionLevel == other.FErrorCorrectionLevel && FDataMask == other.FDataMask;
    }
    int32_t getHashCode() const { return (FErrorCorrectionLevel->ordinal() << 3) | FDataMask; }

private:
    static std::optional<TFormatInformation> bestFormatMatch(int maskedFormatInfo1, int maskedFormatInfo2);

    const TErrorCorrectionLevel* FErrorCorrectionLevel; // shared, never null
    uint8_t FDataMask;
};

} // namespace barcode::qrcode
