#pragma once
// Korea Post: bars of one narrow width whose spacing carries the digits. Seven digits of four bars
// each, the postcode's six from the last to the first and then a check digit; within a digit the
// bars stand one, two or three units apart (a unit of four bar widths), and every digit ends with
// a bar, so the three steps inside a digit tell it and the step before it must match.

#include <memory>
#include <vector>

#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode::postal {

class TKoreaPostReader : public TOneDReader {
public:
    static constexpr int DIGITS = 7;
    static constexpr int BARS = 4 * DIGITS;

    using IReader::decode;
    // The six digits of the first symbol in the row read left to right.
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    // The digit of the steps between a digit's four bars, in units, and the step before its first
    // bar; -1 when they fit none.
    static int digitOf(float stepBefore, float step1, float step2, float step3, bool first);

private:
    std::vector<int> FRuns, FOffsets; // scratch: run lengths of the row and where each starts
};

} // namespace barcode::postal
