#pragma once
// Channel Code: a finder of five bars and four spaces of one module, then 3 to 8 "channels" of a
// space and a bar each, 1 to 8 modules wide, whose widths spell a value (0..26 for 3 channels up
// to 0..7742862 for 8) by their rank among all width sequences the code allows. There is no
// check: only a cleanly drawn symbol, every element a whole number of modules, is taken.

#include <optional>

#include "barcode/Linear/LinearRuns.h"

namespace barcode::linear {

// The first symbol along the row, read left to right; the value with leading zeros to the
// channel count less one digits.
std::optional<TLinearRead> readChannelCode(const TRuns& runs);

} // namespace barcode::linear
