#pragma once
// What a two-dimensional detector returns: the sampled module grid and the points that located it.

#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode {

struct TDetectorResult {
    TBitMatrix bits;
    std::vector<TResultPoint> points;
};

} // namespace barcode
