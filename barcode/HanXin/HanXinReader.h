#pragma once
// The Han Xin reader of the matrix stage: every Han Xin symbol in a black-and-white view.

#include <vector>

#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::hanxin {

class THanXinReader final : public TMatrixReader {
public:
    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;
};

} // namespace barcode::hanxin
