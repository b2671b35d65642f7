#pragma once
// MSI Plessey: each digit four bits, most significant first, each bit a bar and a space (a wide bar
// and a narrow space for 1, a narrow bar and a wide space for 0), between a start bit 1 and a stop
// of a 0 bit and a narrow bar. Check digits (modulo 10, two of them, modulo 11 with IBM or NCR
// weights, or modulo 11 and 10) are optional; the digits are reported as drawn, with them.

#include <optional>
#include <string_view>

#include "barcode/Linear/LinearRuns.h"

namespace barcode::linear {

// The first symbol along the row, read left to right.
std::optional<TLinearRead> readMsi(const TRuns& runs);

// True when the digits end in a check digit of one of the usual schemes: modulo 10 (which also
// holds for the schemes that end in a modulo 10 digit), or modulo 11 with IBM (2..7) or NCR (2..9)
// weights, whose check 10 is drawn as the two digits "10".
bool msiCheckValid(std::string_view digits);

} // namespace barcode::linear
