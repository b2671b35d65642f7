#pragma once
// Character-set guessing for byte data, and conversion of bytes in a named character set to UTF-8.

#include <cstdint>
#include <span>
#include <string>

#include "barcode/Model/DecodeHintType.h"

namespace barcode {

class TStringUtils {
public:
    static constexpr const char* SHIFT_JIS = "SJIS";
    static constexpr const char* GB2312 = "GB2312";
    static constexpr const char* PLATFORM_DEFAULT_ENCODING = "ISO-8859-1";
    // Shift_JIS is assumed only where it is the platform default, which it is not here.
    static constexpr bool ASSUME_SHIFT_JIS = false;

    // The CHARACTER_SET hint when given, otherwise a guess among "UTF-8", "SJIS" and "ISO-8859-1".
    static std::string guessEncoding(std::span<const uint8_t> bytes, const THints* hints);

    // The bytes as UTF-8 text; raises EEncodingError "Invalid encoding name" for an unknown name.
    // Names match without regard to case; "cp" followed by digits selects that code page. Byte
    // sequences that are invalid in the character set become U+FFFD.
    static std::string convert(std::span<const uint8_t> bytes, const std::string& encodingName);
};

} // namespace barcode
