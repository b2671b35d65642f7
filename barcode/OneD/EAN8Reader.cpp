#include "barcode/OneD/EAN8Reader.h"

#include <numeric>

namespace barcode {

int TEAN8Reader::DecodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) {
    FdecodeMiddleCounters.fill(0);
    const int end = row.Size();
    int rowOffset = startRange[1];

    const auto readHalf = [&]() {
        for (int x = 0; x < 4 && rowOffset < end; ++x) {
            int digit = -1;
            if (!decodeDigit(row, FdecodeMiddleCounters, rowOffset, ODD_DIGIT_PATTERNS, digit)) return false;
            resultString.push_back(static_cast<char>('0' + digit));
            rowOffset += std::accumulate(FdecodeMiddleCounters.begin(), FdecodeMiddleCounters.end(), 0);
        }
        return true;
    };

    if (!readHalf()) return -1;
    const auto middle = findGuardPattern(row, rowOffset, true, CENTRE_GUARD);
    if (!middle) return -1;
    rowOffset = (*middle)[1];
    if (!readHalf()) return -1;
    return rowOffset;
}

} // namespace barcode
