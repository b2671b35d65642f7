#pragma once
// One line along a PDF417 symbol's row, read codeword by codeword from the start pattern (or from
// the stop pattern) to the stop pattern.

#include <vector>

#include "barcode/Pdf417/Pdf417Locator.h"
#include "barcode/Pdf417/Pdf417Runs.h"

namespace barcode::pdf417::locator {

constexpr int kMaxColumns = 30;

// What one line along a row read: for each codeword slot after the start pattern (0 = left row
// indicator), the codeword, or cluster -1.
struct TLineRead {
    float t = 0;
    std::vector<TClusteredCodeword> slots;
    int stopAt = -1; // the slot where the stop pattern stood, -1 when not seen
    int row = -1;
};

// `fromStop`: the line runs from the stop pattern towards the start pattern (the start pattern is
// not where it should be); the codewords then come right to left, their elements reversed.
TLineRead readLine(const TRuns& runs, float startSample, float moduleSamples, bool fromStop);

} // namespace barcode::pdf417::locator
