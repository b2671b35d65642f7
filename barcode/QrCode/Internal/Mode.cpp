/*
 * Maps indicator values to the shared mode constants and builds the segment-header layout for one
 * symbol version. Both builders fill an array indexed directly by indicator value, where slots
 * left unset stay nullptr. The QR layout takes its count widths from the mode constants, while the
 * Micro QR one brings its own codes and widths; countBits then reads either kind by mode.
 */
#include "barcode/QrCode/Internal/Mode.h"

#include <algorithm>

#include "barcode/Common/Exceptions.h"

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

// The version is not range-checked: anything up to 9 gets the first width and anything above 26
// the last. TERMINATOR and STRUCTURED_APPEND yield 0 instead of raising.
int TMode::getCharacterCountBits(int versionNumber) const {
    if (!FHasCounts) throw EArgumentError("Character count doesn't apply to this mode");
    if (versionNumber <= 9) return FCharacterCountBitsForVersions[0];
    if (versionNumber <= 26) return FCharacterCountBitsForVersions[1];
    return FCharacterCountBitsForVersions[2];
}

int TBitStreamLayout::countBits(const TMode& mode) const {
    if (mode == TMode::NUMERIC) return numericCountBits;
    if (mode == TMode::ALPHANUMERIC) return alphanumericCountBits;
    if (mode == TMode::BYTE) return byteCountBits;
    if (mode == TMode::KANJI) return kanjiCountBits;
    if (mode == TMode::HANZI) return hanziCountBits;
    return 0;
}

TBitStreamLayout TBitStreamLayout::qr(int versionNumber) {
    TBitStreamLayout layout;
    // Each mode sits at its own indicator, HANZI at 13 for example; values 6, 10, 11, 12, 14 and
    // 15 stay nullptr.
    for (const TMode* mode :
         {&TMode::TERMINATOR, &TMode::NUMERIC, &TMode::ALPHANUMERIC, &TMode::STRUCTURED_APPEND, &TMode::BYTE,
          &TMode::FNC1_FIRST_POSITION, &TMode::ECI, &TMode::KANJI, &TMode::FNC1_SECOND_POSITION, &TMode::HANZI})
        layout.modes[static_cast<size_t>(mode->bits())] = mode;
    layout.numericCountBits = TMode::NUMERIC.getCharacterCountBits(versionNumber);
    layout.alphanumericCountBits = TMode::ALPHANUMERIC.getCharacterCountBits(versionNumber);
    layout.byteCountBits = TMode::BYTE.getCharacterCountBits(versionNumber);
    layout.kanjiCountBits = TMode::KANJI.getCharacterCountBits(versionNumber);
    layout.hanziCountBits = TMode::HANZI.getCharacterCountBits(versionNumber);
    return layout;
}

TBitStreamLayout TBitStreamLayout::microQr(int versionNumber) {
    // Must come before the subtraction below, since version 0 would wrap to a huge index.
    if (versionNumber < 1 || versionNumber > 4) throw EArgumentError("Invalid arguments");
    const auto at = static_cast<size_t>(versionNumber - 1);
    TBitStreamLayout layout;
    // The indicator grows by one bit a version; M1 carries digits only and needs none.
    layout.modeIndicatorBits = versionNumber - 1;
    const std::array<const TMode*, 4> order{&TMode::NUMERIC, &TMode::ALPHANUMERIC, &TMode::BYTE, &TMode::KANJI};
    // M1 gets 1 mode, M2 2 and M3 4; M4's three bits could name 8, so the cap leaves values 4 to 7
    // nullptr.
    const size_t modeCount = std::min(size_t{1} << layout.modeIndicatorBits, order.size());
    for (size_t i = 0; i < modeCount; ++i) layout.modes[i] = order[i];
    layout.numericCountBits = std::array<int, 4>{3, 4, 5, 6}[at];
    layout.alphanumericCountBits = std::array<int, 4>{0, 3, 4, 5}[at];
    layout.byteCountBits = std::array<int, 4>{0, 0, 4, 5}[at];
    layout.kanjiCountBits = std::array<int, 4>{0, 0, 3, 4}[at];
    // Gives 3, 5, 7 and 9 bits for M1 to M4.
    layout.terminatorBits = 2 * versionNumber + 1;
    return layout;
}

} // namespace barcode::qrcode
