#pragma once
// Windows of a black-and-white view, cut out inside a white border for the detectors.

#include "barcode/Common/BitMatrix.h"
#include "barcode/MatrixScan/Patches.h"

namespace barcode::matrixscan {

// The pixels of a window of the black-and-white view inside a white border of `pad` pixels, so
// that nothing beside the window disturbs the detector and its search box has room to close.
// With `only`, pixels away from that patch's cells stay white too (a ring or an edge beside a
// symbol would otherwise hold the search box open).
TBitMatrix window(const TBitMatrix& bits, int left, int top, int width, int height, int pad,
                  const TPatches* patches = nullptr, const TPatch* only = nullptr);

} // namespace barcode::matrixscan
