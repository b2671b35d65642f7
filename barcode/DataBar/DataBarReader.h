#pragma once
// GS1 DataBar omnidirectional, truncated, stacked and stacked omnidirectional: two halves, each an
// outside and an inside character around a finder pattern. A line across the whole symbol reads it
// at once; the halves of a stacked symbol, on two rows, are seen on different lines at one angle,
// so the reader keeps the halves of earlier lines and pairs them when their check holds.

#include <deque>
#include <memory>
#include <utility>

#include "barcode/DataBar/DataBarCommon.h"
#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TDataBarReader : public TOneDReader {
public:
    // Splits rows into runs through `cache`, which other readers of the same rows may share.
    void shareRuns(std::shared_ptr<TDataBarRunsCache> cache) { FRunsCache = std::move(cache); }
    // `rowNumber` tells the lines apart: halves are paired only across lines, nearest first.
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    // One half as a line shows it.
    struct THalf {
        bool left = true;
        int finder = 0;         // the finder pattern's value, 0-8
        int outside = 0;        // the outside character's value
        int inside = 0;         // the inside character's value
        int checksum = 0;       // its part of the check (before the right half's factor)
        float module = 0;       // pixels a module
        int start = 0, end = 0; // the half's ends in the row, guard included
        int line = 0;
        int firstRun = 0, lastRun = 0; // its first and last runs
    };

    // The 14-digit text ("01" and the GTIN) of two halves whose check holds, or empty.
    // `linked` is set to the linkage flag (a composite component lies above the symbol).
    static std::string pairText(const THalf& left, const THalf& right, bool* linked = nullptr);

private:
    void findHalves(int line);

    std::shared_ptr<TDataBarRunsCache> FRunsCache = std::make_shared<TDataBarRunsCache>();
    const TDataBarRuns* FRuns = nullptr; // of the row being read
    std::vector<THalf> FFound;
    std::deque<THalf> FSeen; // halves of earlier lines, newest last
    std::vector<TDataBarRead> FReads;
    TDataBarChooser FChooser;
};

} // namespace barcode
