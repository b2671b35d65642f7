#pragma once
// Turns the corrected data codewords of a QR symbol into text: reads the segments one after
// another (numeric, alphanumeric, byte, Kanji, Hanzi), follows ECI and FNC1 indicators and
// records structured-append information and the raw bytes of byte segments. The header layout
// (indicator and count widths, terminator) comes from a TBitStreamLayout, so that Micro QR and
// rMQR streams go through the same reading.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/DecoderResult.h"
#include "barcode/QrCode/Internal/ErrorCorrectionLevel.h"
#include "barcode/QrCode/Internal/Mode.h"
#include "barcode/QrCode/Internal/Version.h"

namespace barcode::qrcode {

class TDecodedBitStreamParser {
public:
    // Nothing for a malformed stream. Raises EFormatError for an alphanumeric value outside the
    // table and, without the DEFINED_CHARACTER_SETS hint, EListError "Item not found" for an
    // unregistered ECI value below 900; both end a scan.
    // `ecLevelName` is "L", "M", "Q", "H" or empty.
    static std::optional<TDecoderResult> decode(std::span<const uint8_t> bytes, int versionNumber,
                                                const std::string& ecLevelName, const THints* hints);
    // The same for a version and an optional level (nullptr: no level name).
    static std::optional<TDecoderResult> decode(std::span<const uint8_t> bytes, const TVersion& version,
                                                const TErrorCorrectionLevel* ecLevel, const THints* hints) {
        return decode(bytes, version.versionNumber(), ecLevel != nullptr ? ecLevel->toString() : std::string(), hints);
    }
    // The same for any header layout. `bitCount` (when not negative) limits the stream to its
    // first bits, for symbols whose last data codeword is shorter than a byte.
    static std::optional<TDecoderResult> decode(std::span<const uint8_t> bytes, const TBitStreamLayout& layout,
                                                const std::string& ecLevelName, const THints* hints, int bitCount = -1);
};

} // namespace barcode::qrcode
