#pragma once
// Telepen: every ASCII character (seven bits and an even parity bit) drawn in 16 modules of narrow
// (one module) and wide (three modules) bars and spaces, between the start character "_" and the
// stop character "z", with a modulo 127 check character before the stop. Telepen numeric draws two
// digits nn as the character 27 + nn; the symbol does not tell the two apart, and the text is
// reported as full ASCII.

#include <optional>

#include "barcode/Linear/LinearRuns.h"

namespace barcode::linear {

// The first symbol along the row, read left to right; the text leaves out the check character.
std::optional<TLinearRead> readTelepen(const TRuns& runs);

} // namespace barcode::linear
