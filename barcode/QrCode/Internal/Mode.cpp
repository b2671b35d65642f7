#include "barcode/QrCode/Internal/Mode.h"

#include "barcode/Exceptions.h"

namespace barcode::qrcode {

const TMode& TMode::forBits(int bits) {
    switch (bits) {
    case 0x0: return TERMINATOR;
    case 0x1: return NUMERIC;
    case 0x2: return ALPHANUMERIC;
    case 0x3: return STRUCTURED_APPEND;
    case 0x4: return BYTE;
    case 0x5: return FNC1_FIRST_POSITION;
    case 0x7: return ECI;
    case 0x8: return KANJI;
    case 0x9: return FNC1_SECOND_POSITION;
    case 0xD: return HANZI;
    default: throw EArgumentError("Invalid arguments");
    }
}

int TMode::getCharacterCountBits(int versionNumber) const {
    if (!FHasCounts) throw EArgumentError("Character count doesn't apply to this mode");
    if (versionNumber <= 9) return FCharacterCountBitsForVersions[0];
    if (versionNumber <= 26) return FCharacterCountBitsForVersions[1];
    return FCharacterCountBitsForVersions[2];
}

} // namespace barcode::qrcode
