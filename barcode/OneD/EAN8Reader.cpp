/*
 * Reads four digits, the centre guard and four more digits, each step continuing at the offset the
 * last one left, and answers the end offset or -1 on failure.
 */
#include "barcode/OneD/EAN8Reader.h"

namespace barcode {

int TEAN8Reader::decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) {
    int rowOffset = startRange[1];
    if (decodeDigits(row, FDecodeMiddleCounters, rowOffset, 4, ODD_DIGIT_PATTERNS, resultString) < 0) return -1;
    const auto middle = findGuardPattern(row, rowOffset, true, CENTRE_GUARD);
    if (!middle) return -1;
    rowOffset = (*middle)[1];
    if (decodeDigits(row, FDecodeMiddleCounters, rowOffset, 4, ODD_DIGIT_PATTERNS, resultString) < 0) return -1;
    return rowOffset;
}

} // namespace barcode
