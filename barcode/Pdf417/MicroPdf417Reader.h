#pragma once
// The MicroPDF417 reader of the matrix stage: busy patches of a black-and-white view are scanned
// along lines at the patch's bar orientation; row address patterns with the codewords beside them
// vote for the cells of a symbol size, whose codewords are then corrected and decoded.

#include <vector>

#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::pdf417 {

// The matrix stage makes one reader for the views of one picture: the dense scans (pixels sampled
// along lines where row patterns were seen) are bounded over all of them.
class TMicroPdf417Reader final : public TMatrixReader {
public:
    static constexpr long long PICTURE_DENSE_SAMPLES = 1'500'000;

    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;

private:
    long long FDenseBudget = PICTURE_DENSE_SAMPLES;
};

} // namespace barcode::pdf417
