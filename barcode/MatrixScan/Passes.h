#pragma once
// The passes of the matrix stage: which view is scanned, and whether inverted.

#include <cstddef>
#include <vector>

#include "barcode/MatrixScan/Views.h"
#include "barcode/ReadBarcode.h"

namespace barcode::matrixscan {

// Each view once, and again inverted when light-on-dark symbols are wanted (but for a brief look).
struct TMatrixPass {
    size_t view = 0;
    bool inverted = false;
};

std::vector<TMatrixPass> passesOf(const std::vector<TViewSource>& views, const ScanOptions& options);

} // namespace barcode::matrixscan
