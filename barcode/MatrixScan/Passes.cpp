// The passes of the matrix stage: each view once, and again inverted.

#include <cstddef>
#include <vector>

#include "barcode/MatrixScan/Passes.h"

namespace barcode::matrixscan {

std::vector<TMatrixPass> passesOf(const std::vector<TViewSource>& views, const ScanOptions& options) {
    const bool tryInverted = options.inverted.value_or(true);
    std::vector<TMatrixPass> passes;
    for (size_t v = 0; v < views.size(); ++v)
        for (int pass = 0; pass < (tryInverted && !views[v].brief ? 2 : 1); ++pass) passes.push_back({v, pass == 1});
    return passes;
}

} // namespace barcode::matrixscan
