#pragma once
// The convex hull of a set of points (the row ends of an isolated shape).

#include <vector>

#include "barcode/Common/ResultPoint.h"

namespace barcode::matrixscan {

// The convex hull of the points, counter-clockwise, with the points that lie on its edges.
std::vector<TResultPoint> convexHull(std::vector<TResultPoint> points);

} // namespace barcode::matrixscan
