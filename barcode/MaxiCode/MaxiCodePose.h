#pragma once
// The pose of a MaxiCode symbol: its bullseye's centre and the ellipse its rings make in the view.
// Internal to the MaxiCode reader.

#include <optional>

#include "barcode/Common/BitMatrix.h"
#include "barcode/MaxiCode/MaxiCodeGeometry.h"

namespace barcode::maxicode {

// The ellipse of the outer ring around a confirmed centre, from rays in 24 directions.
std::optional<TPose> measurePose(const TBitMatrix& bits, double cx, double cy, double unit);

} // namespace barcode::maxicode
