#pragma once
// GS1 DataBar Limited: a left and a right character of 26 modules around a check character of 18,
// between one-module guards, on one line.

#include <memory>
#include <utility>

#include "barcode/DataBar/DataBarCommon.h"
#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TDataBarLimitedReader : public TOneDReader {
public:
    // Splits rows into runs through `cache`, which other readers of the same rows may share.
    void shareRuns(std::shared_ptr<TDataBarRunsCache> cache) { FRunsCache = std::move(cache); }
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

private:
    std::shared_ptr<TDataBarRunsCache> FRunsCache = std::make_shared<TDataBarRunsCache>();
    const TDataBarRuns* FRuns = nullptr; // of the row being read
    std::vector<TDataBarRead> FReads;
    TDataBarChooser FChooser;
};

} // namespace barcode
