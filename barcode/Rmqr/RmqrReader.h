#pragma once
// The rMQR reader of the matrix stage: every rMQR symbol in one black-and-white view.

#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::rmqr {

class TRmqrReader : public TMatrixReader {
public:
    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;
};

} // namespace barcode::rmqr
