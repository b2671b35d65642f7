#pragma once
// Code 11: the digits and "-", each character three bars and two spaces, narrow or wide, with a
// narrow space between characters, between start and stop characters of one shape. One check
// character (C) or two (C and K) usually follow the data; they are optional, and the text is
// reported as drawn, with them.

#include <optional>
#include <string_view>

#include "barcode/Linear/LinearRuns.h"

namespace barcode::linear {

// The first symbol along the row, read left to right.
std::optional<TLinearRead> readCode11(const TRuns& runs);

// True when the text ends in a valid C check character, or in valid C and K ones.
bool code11CheckValid(std::string_view text);

} // namespace barcode::linear
