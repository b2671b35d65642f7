#pragma once
// Pharmacode (one-track): bars of one or three modules with spaces of two, no start, stop or check.
// Read from left to right with the bars upright, the bars from the right end are worth 1 and 2
// (narrow and wide), then 2 and 4, 4 and 8, ...: the same bars read from the other side give
// another value. Without any check, only a well drawn symbol of four bars or more is taken, never
// one of narrow bars alone (the values 2^n - 1); one of wide bars alone needs more lines.

#include <optional>

#include "barcode/Linear/LinearRuns.h"

namespace barcode::linear {

// The first symbol along the row, read left to right.
std::optional<TLinearRead> readPharmacode(const TRuns& runs);

// True when a read along a line in direction `orientation` (degrees clockwise from rightwards)
// reads the symbol from its left: rightwards, or straight down for a symbol turned a quarter turn.
bool pharmacodeReadForwards(int orientation);

} // namespace barcode::linear
