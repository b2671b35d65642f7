#pragma once
// Text is UTF-8 in std::string; characters produced by code are appended as code points.

#include <cstdint>
#include <string>
#include <string_view>

namespace barcode {

// Appends the UTF-8 form of a code point; values outside Unicode (and surrogates) become U+FFFD.
void appendCodePoint(std::string& text, uint32_t codePoint);

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view bytes);

} // namespace barcode
