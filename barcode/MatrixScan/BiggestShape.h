#pragma once
// Shape isolation: the biggest black shape of a window, with the shapes inside its box, apart
// from whatever lies beside it.

#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::matrixscan {

// The biggest black shape of a window that does not touch the window's edge, with every shape
// lying inside its box: the solid L of a Data Matrix and the modules it frames, without printed
// text or a ring beside them that would hold the detector's search box open. Nothing when the
// window has no such shape.
struct TIsolated {
    TBitMatrix bits;
    // The centres of the first and last pixel of the biggest shape on each of its rows: a linear
    // function of the position takes its extremes over the shape at these points.
    std::vector<TResultPoint> rowEnds;
    int pixels = 0;   // of the biggest shape
    TBitMatrix shape; // the biggest shape alone
};

std::optional<TIsolated> isolateBiggest(const TBitMatrix& bits);

} // namespace barcode::matrixscan
