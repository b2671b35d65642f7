#pragma once
// The Micro QR reader of the matrix stage: every Micro QR symbol in a black-and-white view.

#include <vector>

#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::microqr {

class TMicroQrReader final : public TMatrixReader {
public:
    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;
};

} // namespace barcode::microqr
