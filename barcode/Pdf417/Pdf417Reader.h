#pragma once
// The PDF417 reader of the matrix stage: every PDF417 symbol (compact ones too) in one
// black-and-white view, at any angle, upside down or mirrored.

#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::pdf417 {

class TPdf417Reader : public TMatrixReader {
public:
    std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) override;
};

} // namespace barcode::pdf417
