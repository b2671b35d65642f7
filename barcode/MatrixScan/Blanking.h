#pragma once
// The area a read symbol covers in a black-and-white view, and its blanking out so that the
// detectors look elsewhere next time.

#include <array>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::matrixscan {

struct TQuad {
    std::array<TResultPoint, 4> corners;
};

// Clears every pixel inside the quadrilateral grown by `grow` about its centre, so that the
// detectors do not find the same symbol again.
void blank(TBitMatrix& bits, const TQuad& quad, float grow);

// The quadrilateral a QR code covers, from its bottom-left, top-left and top-right finder centres
// and its size in modules (the centres sit 3.5 modules in from the corners).
TQuad qrArea(const std::vector<TResultPoint>& points, int dimension);

} // namespace barcode::matrixscan
