/*
 * Reads the six digits of a UPC-E symbol and derives the two outer digits of its text from their
 * parities. The base class calls decodeMiddle, findEndGuard and verifyCheckDigit in that order,
 * and the last one tests the text in its expanded 12-digit form.
 */
#include "barcode/OneD/UPCEReader.h"

namespace barcode {

int TUPCEReader::decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) {
    int rowOffset = startRange[1];
    const int parity = decodeDigits(row, FDecodeMiddleCounters, rowOffset, 6, ODD_EVEN_DIGIT_PATTERNS, resultString);
    if (parity < 0) return -1;

    // The parity set names the number system and the check digit.
    for (size_t numberSystem = 0; numberSystem < UPCE_PARITY_PATTERNS.size(); ++numberSystem) {
        // The twenty table values all differ, so at most one matches. Parity 56 is 111000 in
        // binary, three even digits then three odd, and gives number system 0 with check digit 0.
        for (size_t checkDigit = 0; checkDigit < 10; ++checkDigit) {
            if (UPCE_PARITY_PATTERNS[numberSystem][checkDigit] == parity) {
                resultString.insert(resultString.begin(), static_cast<char>('0' + numberSystem));
                resultString.push_back(static_cast<char>('0' + checkDigit));
                return rowOffset;
            }
        }
    }
    return -1;
}

std::optional<TGuardRange> TUPCEReader::findEndGuard(const TBitArray& row, int endStart) {
    // Each digit ends in a bar, so this guard starts with a space.
    return findGuardPattern(row, endStart, true, UPCE_END_GUARD);
}

bool TUPCEReader::verifyCheckDigit(const std::string& text) { return checkDigitValid(convertUPCEtoUPCA(text)); }

std::string TUPCEReader::convertUPCEtoUPCA(std::string_view upce) {
    if (upce.size() != 8) return {};
    const std::string_view m = upce.substr(1, 6);
    std::string result;
    result.reserve(12);
    result.push_back(upce[0]);
    const char last = m[5];
    // The last digit tells where the zeros go: 123451 becomes 1210000345, 123453 becomes
    // 1230000045, 123454 becomes 1234000005 and 123456 becomes 1234500006.
    switch (last) {
    case '0':
    case '1':
    case '2':
        result.append(m.substr(0, 2));
        result.push_back(last);
        result.append("0000");
        result.append(m.substr(2, 3));
        break;
    case '3':
        result.append(m.substr(0, 3));
        result.append("00000");
        result.append(m.substr(3, 2));
        break;
    case '4':
        result.append(m.substr(0, 4));
        result.append("00000");
        result.push_back(m[4]);
        break;
    default:
        result.append(m.substr(0, 5));
        result.append("0000");
        result.push_back(last);
        break;
    }
    result.push_back(upce[7]);
    return result;
}

} // namespace barcode
