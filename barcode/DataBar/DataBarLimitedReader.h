#pragma once
// GS1 DataBar Limited: a left and a right character of 26 modules around a check character of 18,
// between one-module guards, on one line.

#include <memory>

#include "barcode/DataBar/DataBarCommon.h"
#include "barcode/OneD/OneDReader.h"

namespace barcode {

class TDataBarLimitedReader : public TOneDReader {
public:
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

private:
    TDataBarRuns FRuns;
    std::vector<TDataBarRead> FReads;
    TDataBarChooser FChooser;
};

} // namespace barcode
