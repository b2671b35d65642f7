#pragma once
// The Data Matrix outline sampler: a square symbol's grid read from the smallest box around its L.

#include <optional>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/DetectorResult.h"
#include "barcode/MatrixScan/BiggestShape.h"

namespace barcode::matrixscan {

// A square Data Matrix read from its solid L alone: the smallest box around the L (tried at every
// whole degree) is the symbol's outline; each corner in turn is taken as the L's corner and each
// size whose modules are at least 1.5 pixels is sampled, and the grid whose border best shows the
// solid L and the alternating edges is kept; modules are read from `bits`, which may hold more
// than the shape (modules that do not touch the L). The detector's grid and its corners [top-left,
// bottom-left, bottom-right, top-right]; nothing when no border matches well.
std::optional<TDetectorResult> sampleFromOutline(const TBitMatrix& bits, const TIsolated& isolated);

} // namespace barcode::matrixscan
