#pragma once
// The search for rMQR finder patterns. Internal to the rMQR detector.

#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Rmqr/RmqrGeometry.h"

namespace barcode::rmqr {

// A finder pattern seen on `count` rows, its centre averaged over them.
struct TFinder {
    TVec centre;
    float moduleSize; // along a row or a column of the picture
    int count;
};

// The finders of the picture, those seen on the most rows first; at most 40.
std::vector<TFinder> findFinders(const TBitMatrix& image);

} // namespace barcode::rmqr
