#pragma once
// The MicroPDF417 reader of the matrix stage: busy patches of a black-and-white view are scanned
// along lines at the patch's bar orientation; row address patterns with the codewords beside them
// vote for the cells of a symbol size, whose codewords are then corrected and decoded.

#include <vector>

#include "barcode/Thorough/Readers.h"

namespace barcode::pdf417 {

class TMicroPdf417Reader final : public TMatrixReader {
public:
    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;
};

} // namespace barcode::pdf417
