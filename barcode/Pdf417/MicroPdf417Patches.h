#pragma once
// Where a view may hold a MicroPDF417 symbol: its busy patches, and the direction of the rows in
// one of them.

#include <vector>

#include "barcode/Common/BitMatrix.h"

namespace barcode::pdf417::micro {

// The row direction of a patch in degrees: the mean orientation of its edges' normals (bars cross
// the rows), from Sobel gradients, which see slanted staircase edges at their true angle.
struct TOrientation {
    double degrees;
    double anisotropy; // 0 for edges in every direction, 1 for edges of one direction only
};
TOrientation orientation(const TBitMatrix& bits, int left, int top, int right, int bottom);

struct TPatch {
    int left, top, right, bottom, cells;
};

// Connected areas of cells with many black-white transitions on sparse lines.
std::vector<TPatch> busyPatches(const TBitMatrix& bits);

} // namespace barcode::pdf417::micro
