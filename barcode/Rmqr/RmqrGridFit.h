#pragma once
// The perspective of an rMQR symbol fitted to grid points seen in the picture. Internal to the
// rMQR detector.

#include <optional>
#include <vector>

#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/Rmqr/RmqrGeometry.h"

namespace barcode::rmqr {

// A grid point (module coordinates, centres at .5) and where it was seen.
struct TMatch {
    TVec grid;
    TVec image;
};

// The projective transform from grid to picture that fits the matches best in the least-squares
// sense; nothing when the system is degenerate. Coordinates are normalised first so that the
// equations are well conditioned.
std::optional<TPerspectiveTransform> fitTransform(const std::vector<TMatch>& matches, float gridScale);

} // namespace barcode::rmqr
