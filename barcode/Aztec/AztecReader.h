#pragma once
// The Aztec reader of the matrix stage: every Aztec symbol and rune in one black-and-white view.

#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::aztec {

class TAztecReader : public TMatrixReader {
public:
    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;
};

} // namespace barcode::aztec
