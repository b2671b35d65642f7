/*
 * Reads six digits on each side of the centre guard and derives a further leading digit from the
 * parities of the left half. Each step continues at the rowOffset the previous one left, and -1
 * reports failure.
 */
#include "barcode/OneD/EAN13Reader.h"

#include <algorithm>

namespace barcode {

int TEAN13Reader::decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) {
    int rowOffset = startRange[1];
    const int parity = decodeDigits(row, FDecodeMiddleCounters, rowOffset, 6, ODD_EVEN_DIGIT_PATTERNS, resultString);
    if (parity < 0) return -1;

    // The leading digit is the one whose parity combination the left half shows.
    const auto match = std::find(PARITY_TO_FIRST_DIGIT.begin(), PARITY_TO_FIRST_DIGIT.end(), parity);
    if (match == PARITY_TO_FIRST_DIGIT.end()) return -1;
    // Parity 13 stands at index 2, so "2" goes in front of the six digits already read.
    resultString.insert(resultString.begin(), static_cast<char>('0' + (match - PARITY_TO_FIRST_DIGIT.begin())));

    const auto middle = findGuardPattern(row, rowOffset, true, CENTRE_GUARD);
    if (!middle) return -1;
    rowOffset = (*middle)[1];

    if (decodeDigits(row, FDecodeMiddleCounters, rowOffset, 6, ODD_DIGIT_PATTERNS, resultString) < 0) return -1;
    return rowOffset;
}

} // namespace barcode
