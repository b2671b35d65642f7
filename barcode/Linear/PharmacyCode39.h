#pragma once
// Code 32 (the Italian pharmacy code) and PZN (the German one) are Code 39 symbols with their own
// content: Code 32 draws nine digits (eight and a check digit) as six base-32 characters, PZN draws
// "-" and seven or eight digits (the last a modulo 11 check digit). A Code 39 read whose text is one
// of them, with a valid check digit, is reported as that symbology with its own text.

#include <optional>
#include <string>
#include <string_view>

namespace barcode::linear {

// "A" and the nine digits of a Code 32 symbol, from its Code 39 text; nothing when it is none.
std::optional<std::string> code32Text(std::string_view code39Text);

// "PZN-" and the digits of a PZN symbol, from its Code 39 text; nothing when it is none.
std::optional<std::string> pznText(std::string_view code39Text);

} // namespace barcode::linear
