#include "barcode/OneD/UPCEANExtensionSupport.h"

#include <numeric>
#include <vector>

#include "barcode/OneD/UPCEANReader.h"

namespace barcode {

namespace {

// Reads n add-on digits with the separator between them; bit n-1-x of `parity` is set for
// each even-parity digit x. Answers the x after the last digit, or -1.
int readAddOnDigits(const TBitArray& row, TGuardRange startRange, std::string& resultString, std::span<int, 4> counters,
                    int n, int& parity) {
    std::fill(counters.begin(), counters.end(), 0);
    const size_t before = resultString.size();
    const int end = row.Size();
    int rowOffset = startRange[1];
    parity = 0;
    for (int x = 0; x < n && rowOffset < end; ++x) {
        int digit = -1;
        if (!TUPCEANReader::decodeDigit(row, counters, rowOffset, TUPCEANReader::ODD_EVEN_DIGIT_PATTERNS, digit))
            return -1;
        resultString.push_back(static_cast<char>('0' + digit % 10));
        rowOffset += std::accumulate(counters.begin(), counters.end(), 0);
        if (digit >= 10) parity |= 1 << (n - 1 - x);
        if (x != n - 1) {
            // Skip the two-module separator: its space, then its bar.
            rowOffset = row.getNextSet(rowOffset);
            rowOffset = row.getNextUnset(rowOffset);
        }
    }
    if (resultString.size() - before != static_cast<size_t>(n)) return -1;
    return rowOffset;
}

std::vector<TResultPoint> addOnPoints(int rowNumber, TGuardRange startRange, int end) {
    const float y = static_cast<float>(rowNumber);
    return {TResultPoint(static_cast<float>((startRange[0] + startRange[1]) / 2), y),
            TResultPoint(static_cast<float>(end), y)};
}

} // namespace

int TUPCEANExtension5Support::decodeAddOnDigits(const TBitArray& row, TGuardRange startRange,
                                                std::string& resultString) {
    int parity = 0;
    const size_t before = resultString.size();
    const int rowOffset = readAddOnDigits(row, startRange, resultString, FdecodeMiddleCounters, 5, parity);
    if (rowOffset < 0) return -1;
    int checkDigit = -1;
    for (size_t d = 0; d < ADD_ON_PARITY_TO_CHECK_DIGIT.size(); ++d) {
        if (ADD_ON_PARITY_TO_CHECK_DIGIT[d] == parity) {
            checkDigit = static_cast<int>(d);
            break;
        }
    }
    if (checkDigit < 0) return -1;
    if (addOnChecksum(std::string_view(resultString).substr(before)) != checkDigit) return -1;
    return rowOffset;
}

int TUPCEANExtension5Support::addOnChecksum(std::string_view digits) {
    if (digits.size() != 5) return -1;
    int odd = 0, even = 0;
    for (size_t i = 0; i < 5; ++i) {
        const int d = digits[i] - '0';
        if (d < 0 || d > 9) return -1;
        (i % 2 == 0 ? odd : even) += d;
    }
    return (3 * odd + 9 * even) % 10;
}

std::string TUPCEANExtension5Support::formatPrice(std::string_view digits) {
    if (digits.size() != 5) return {};
    std::string currency;
    switch (digits[0]) {
    case '0':
        currency = "?";
        break;
    case '5':
        currency = "$";
        break;
    case '9':
        if (digits == "90000") return {}; // no suggested price
        if (digits == "99991") return "0.00";
        if (digits == "99990") return "Used";
        break;
    default:
        break;
    }
    int amount = 0;
    for (char c : digits.substr(1)) amount = amount * 10 + (c - '0');
    const int units = amount / 100;
    const int hundredths = amount % 100;
    return currency + std::to_string(units) + "." + (hundredths < 10 ? "0" : "") + std::to_string(hundredths);
}

std::unique_ptr<TReadResult> TUPCEANExtension5Support::decodeRow(int rowNumber, const TBitArray& row,
                                                                 TGuardRange extensionStartRange) {
    FdecodeRowStringBuffer.clear();
    const int end = decodeAddOnDigits(row, extensionStartRange, FdecodeRowStringBuffer);
    if (end < 0) return nullptr;
    auto result = std::make_unique<TReadResult>(FdecodeRowStringBuffer, std::vector<uint8_t>{},
                                                addOnPoints(rowNumber, extensionStartRange, end),
                                                TBarcodeFormat::UPCEAN_EXTENSION);
    if (FdecodeRowStringBuffer.size() == 5)
        result->putMetadata(TResultMetadataType::SUGGESTED_PRICE,
                            TResultMetaData::CreateStringMetadata(formatPrice(FdecodeRowStringBuffer)));
    return result;
}

int TUPCEANExtension2Support::decodeAddOnDigits(const TBitArray& row, TGuardRange startRange,
                                                std::string& resultString) {
    int parity = 0;
    const size_t before = resultString.size();
    const int rowOffset = readAddOnDigits(row, startRange, resultString, FdecodeMiddleCounters, 2, parity);
    if (rowOffset < 0) return -1;
    const int value = (resultString[before] - '0') * 10 + (resultString[before + 1] - '0');
    if (value % 4 != parity) return -1;
    return rowOffset;
}

std::unique_ptr<TReadResult> TUPCEANExtension2Support::decodeRow(int rowNumber, const TBitArray& row,
                                                                 TGuardRange extensionStartRange) {
    FdecodeRowStringBuffer.clear();
    const int end = decodeAddOnDigits(row, extensionStartRange, FdecodeRowStringBuffer);
    if (end < 0) return nullptr;
    auto result = std::make_unique<TReadResult>(FdecodeRowStringBuffer, std::vector<uint8_t>{},
                                                addOnPoints(rowNumber, extensionStartRange, end),
                                                TBarcodeFormat::UPCEAN_EXTENSION);
    if (FdecodeRowStringBuffer.size() == 2)
        result->putMetadata(TResultMetadataType::ISSUE_NUMBER,
                            TResultMetaData::CreateStringMetadata(FdecodeRowStringBuffer));
    return result;
}

std::unique_ptr<TReadResult> TUPCEANExtensionSupport::decodeRow(int rowNumber, const TBitArray& row, int rowOffset) {
    const auto range = TUPCEANReader::findGuardPattern(row, rowOffset, false, ADD_ON_START_GUARD);
    if (!range) return nullptr;
    if (auto result = FfiveSupport.decodeRow(rowNumber, row, *range)) return result;
    return FtwoSupport.decodeRow(rowNumber, row, *range);
}

} // namespace barcode
