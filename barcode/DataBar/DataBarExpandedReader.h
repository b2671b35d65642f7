#pragma once
// GS1 DataBar Expanded and Expanded Stacked: pairs of 17-module characters around finder patterns
// A-F, the first pair's left character being the check character (mod 211 and the character
// count). A line across a whole row between its guards gives the row's pairs; the rows of a stacked
// symbol, seen on different lines at one angle, are joined by the finder sequence their check
// character names.

#include <deque>
#include <memory>
#include <utility>
#include <optional>

#include "barcode/DataBar/DataBarCommon.h"
#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TDataBarExpandedReader : public TOneDReader {
public:
    // Splits rows into runs through `cache`, which other readers of the same rows may share.
    void shareRuns(std::shared_ptr<TDataBarRunsCache> cache) { FRunsCache = std::move(cache); }
    // `rowNumber` tells the lines apart: rows of a stacked symbol are joined nearest line first.
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    struct TPair {
        int finder = 0; // 2 * letter (A = 0) + 0 for the pairs read forward, 1 for the turned ones
        TDataBarCharacter left;
        std::optional<TDataBarCharacter> right;
    };
    // A whole row between its guards, in the reading order that shows its pairs as printed.
    struct TRow {
        std::vector<TPair> pairs;
        float module = 0;
        int line = 0;
        int start = 0, end = 0; // in the row's pixels
    };

    // The element string of rows that make up a whole symbol in order, or empty when the finder
    // sequence, the character count or the check do not hold.
    // `linked` is set to the linkage flag (a composite component lies above the symbol).
    static std::optional<std::string> symbolText(const std::vector<const TRow*>& rows, bool* linked = nullptr);

private:
    void findRows(int line);
    std::optional<std::string> assemble(const TRow& current, bool* linked) const;

    std::shared_ptr<TDataBarRunsCache> FRunsCache = std::make_shared<TDataBarRunsCache>();
    const TDataBarRuns* FRuns = nullptr; // of the row being read
    std::vector<TRow> FFound;
    std::deque<TRow> FSeen; // rows of earlier lines, newest last
    std::vector<TDataBarRead> FReads;
    TDataBarChooser FChooser;
};

} // namespace barcode
