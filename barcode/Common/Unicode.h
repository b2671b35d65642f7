#pragma once
// Text is UTF-8 in std::string; characters produced by code are appended as code points.

#include <cstdint>
#include <string>

namespace barcode {

// Appends the UTF-8 form of a code point; values outside Unicode (and surrogates) become U+FFFD.
void appendCodePoint(std::string& text, uint32_t codePoint);

} // namespace barcode
