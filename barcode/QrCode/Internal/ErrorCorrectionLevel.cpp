/*
 * Looks up an error-correction level by its two-bit code and returns a reference to one of the
 * four shared constants.
 */
#include "barcode/QrCode/Internal/ErrorCorrectionLevel.h"

#include <array>

#include "barcode/Common/Exceptions.h"

namespace barcode::qrcode {

const TErrorCorrectionLevel& TErrorCorrectionLevel::forBits(int bits) {
    // Indexed by the two-bit code.
    static const std::array<const TErrorCorrectionLevel*, 4> forBitsTable = {&M, &L, &H, &Q};
    if (bits < 0 || bits >= static_cast<int>(forBitsTable.size())) throw EArgumentError("Invalid argument");
    // Codes do not follow the ordinals: 0 gives M, 1 gives L.
    return *forBitsTable[static_cast<size_t>(bits)];
}

} // namespace barcode::qrcode
