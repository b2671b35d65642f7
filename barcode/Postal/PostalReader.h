#pragma once
// The bar-height postal codes for the matrix stage: every row of evenly pitched bars in a view,
// its bars sorted by height and read by each code's table, both ways round.

#include <vector>

#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::postal {

class TPostalReader : public TMatrixReader {
public:
    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;
};

} // namespace barcode::postal
