#include "barcode/OneD/EAN13Reader.h"

#include <numeric>

namespace barcode {

namespace {

int counterSum(std::span<const int> counters) { return std::accumulate(counters.begin(), counters.end(), 0); }

} // namespace

int TEAN13Reader::DecodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) {
    FdecodeMiddleCounters.fill(0);
    const int end = row.Size();
    int rowOffset = startRange[1];
    int parity = 0;

    for (int x = 0; x < 6 && rowOffset < end; ++x) {
        int digit = -1;
        if (!decodeDigit(row, FdecodeMiddleCounters, rowOffset, ODD_EVEN_DIGIT_PATTERNS, digit)) return -1;
        resultString.push_back(static_cast<char>('0' + digit % 10));
        rowOffset += counterSum(FdecodeMiddleCounters);
        if (digit >= 10) parity |= 1 << (5 - x);
    }

    // The leading digit is the one whose parity combination the left half shows.
    int firstDigit = -1;
    for (size_t d = 0; d < PARITY_TO_FIRST_DIGIT.size(); ++d) {
        if (PARITY_TO_FIRST_DIGIT[d] == parity) {
            firstDigit = static_cast<int>(d);
            break;
        }
    }
    if (firstDigit < 0) return -1;
    resultString.insert(resultString.begin(), static_cast<char>('0' + firstDigit));

    const auto middle = findGuardPattern(row, rowOffset, true, CENTRE_GUARD);
    if (!middle) return -1;
    rowOffset = (*middle)[1];

    for (int x = 0; x < 6 && rowOffset < end; ++x) {
        int digit = -1;
        if (!decodeDigit(row, FdecodeMiddleCounters, rowOffset, ODD_DIGIT_PATTERNS, digit)) return -1;
        resultString.push_back(static_cast<char>('0' + digit));
        rowOffset += counterSum(FdecodeMiddleCounters);
    }
    return rowOffset;
}

} // namespace barcode
