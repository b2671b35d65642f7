#pragma once
// The look at dot-peened marks: a window of the grey view darkened so that dots set apart merge
// into modules.

#include <optional>

#include "barcode/Common/BitMatrix.h"
#include "barcode/MatrixScan/Views.h"

namespace barcode::matrixscan {

// A window of the view's grey with each pixel the darkest of its 3 x 3 neighbourhood, thresholded
// on its own inside a white border: dot-peened dots a pixel or two apart merge into the solid
// modules the detectors look for.
std::optional<TBitMatrix> darkenedWindow(const TView& view, int left, int top, int width, int height, int pad);

} // namespace barcode::matrixscan
