#pragma once
// The Data Matrix arm sampler: a square symbol seen at a slant, read from the two solid arms of
// its L.

#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/DetectorResult.h"
#include "barcode/MatrixScan/BiggestShape.h"

namespace barcode::matrixscan {

// A square Data Matrix seen at a slant (sheared by the camera's angle, or with text touching its
// L): the two solid arms are found as straight lines, their meeting point is the L's corner and
// their far ends two more corners; the fourth corner, across from the L's, is searched near where
// a parallelogram would put it for the alternating edges that fit best. Each corner of the
// smallest box around the shape is tried as the L's corner. The detector's grid and its corners
// [top-left, bottom-left, bottom-right, top-right]; nothing when no border matches well.
std::vector<TDetectorResult> sampleFromArms(const TBitMatrix& bits, const TIsolated& isolated);

} // namespace barcode::matrixscan
