#pragma once
// The refinement of a MaxiCode placement to the sharpest fit on the modules. Internal to the
// MaxiCode reader.

#include "barcode/Common/BitMatrix.h"
#include "barcode/MaxiCode/MaxiCodeGeometry.h"

namespace barcode::maxicode {

// Coordinate descent on the placement's shape, centre and perspective to the sharpest fit; for
// tilted and warped pictures, whose modules drift off the bullseye's affine placement outward.
// Six rounds: the steps halve after each round that finds nothing better, and the fits have
// settled by then.
TPlacement refine(const TBitMatrix& bits, TPlacement p, double rowPitch);

} // namespace barcode::maxicode
