/*
 * Reads the two- or five-digit add-on symbol that can follow a UPC or EAN code. The support class
 * finds the add-on's start guard and offers it to the five-digit reader, then to the two-digit
 * one. Both share readAddOnDigits and addOnResult, but each checks the parities against the digits
 * in its own way and attaches its own metadata. Their text buffers are members, cleared at the
 * start of each row.
 */
#include "barcode/OneD/UPCEANExtensionSupport.h"

#include <algorithm>
#include <vector>

#include "barcode/OneD/UPCEANReader.h"

namespace barcode {

namespace {

// Reads the n add-on digits with the separators between them into resultString; answers the
// x after the last digit, or -1 when fewer than n digits could be read.
int readAddOnDigits(const TBitArray& row, TGuardRange startRange, std::string& resultString, std::span<int, 4> counters,
                    int n, int& parity) {
    // The digits are appended, so they are counted from the length on entry and not from zero.
    const size_t before = resultString.size();
    int rowOffset = startRange[1];
    parity = TUPCEANReader::decodeDigits(row, counters, rowOffset, n, TUPCEANReader::ODD_EVEN_DIGIT_PATTERNS,
                                         resultString, true);
    if (parity < 0 || resultString.size() - before != static_cast<size_t>(n)) return -1;
    return rowOffset;
}

// The add-on symbol read from its start guard to `end`.
std::unique_ptr<TReadResult> addOnResult(int rowNumber, TGuardRange startRange, int end, const std::string& text) {
    const float y = static_cast<float>(rowNumber);
    const int startCentre = (startRange[0] + startRange[1]) / 2; // on a whole pixel
    std::vector<TResultPoint> points{TResultPoint(static_cast<float>(startCentre), y),
                                     TResultPoint(static_cast<float>(end), y)};
    return std::make_unique<TReadResult>(text, std::vector<uint8_t>{}, std::move(points),
                                         TBarcodeFormat::UPCEAN_EXTENSION);
}

} // namespace

int TUPCEANExtension5Support::decodeAddOnDigits(const TBitArray& row, TGuardRange startRange,
                                                std::string& resultString) {
    int parity = 0;
    // Remembers where this symbol's digits begin, because the checksum must leave out any text
    // already in the buffer.
    const size_t before = resultString.size();
    const int rowOffset = readAddOnDigits(row, startRange, resultString, FDecodeMiddleCounters, 5, parity);
    if (rowOffset < 0) return -1;
    // The parity set names the check value of the five digits.
    const auto match = std::find(ADD_ON_PARITY_TO_CHECK_DIGIT.begin(), ADD_ON_PARITY_TO_CHECK_DIGIT.end(), parity);
    if (match == ADD_ON_PARITY_TO_CHECK_DIGIT.end()) return -1;
    const auto checkDigit = static_cast<int>(match - ADD_ON_PARITY_TO_CHECK_DIGIT.begin());
    // The digits must yield the same value that the parities encode; a misread digit usually
    // breaks this agreement.
    if (addOnChecksum(std::string_view(resultString).substr(before)) != checkDigit) return -1;
    return rowOffset;
}

// Weights alternate 3 and 9 from the first digit. For "51299" the sums are 5 + 2 + 9 = 16 and 1 +
// 9 = 10, so 48 + 90 = 138 gives 8. A wrong length or a non-digit gives -1, which equals no check
// digit.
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
    // The first digit selects the currency mark and the other four are the amount in hundredths.
    // Three texts starting with 9 have fixed answers; other first digits leave the amount without
    // a mark.
    switch (digits[0]) {
    case '0': currency = "?"; break;
    case '5': currency = "$"; break;
    case '9':
        if (digits == "90000") return {}; // no suggested price
        if (digits == "99991") return "0.00";
        if (digits == "99990") return "Used";
        break;
    default: break;
    }
    int amount = 0;
    for (char c : digits.substr(1)) amount = amount * 10 + (c - '0');
    const int units = amount / 100;
    const int hundredths = amount % 100;
    // "51299" becomes "$12.99". The added zero keeps two decimals: "50005" gives 0 units and 5
    // hundredths, so "$0.05".
    return currency + std::to_string(units) + "." + (hundredths < 10 ? "0" : "") + std::to_string(hundredths);
}

std::unique_ptr<TReadResult> TUPCEANExtension5Support::decodeRow(int rowNumber, const TBitArray& row,
                                                                 TGuardRange extensionStartRange) {
    // Must come before decoding, since decodeAddOnDigits appends and may leave digits behind when
    // it fails.
    FDecodeRowStringBuffer.clear();
    const int end = decodeAddOnDigits(row, extensionStartRange, FDecodeRowStringBuffer);
    if (end < 0) return nullptr;
    auto result = addOnResult(rowNumber, extensionStartRange, end, FDecodeRowStringBuffer);
    result->putMetaData(TResultMetadataType::SUGGESTED_PRICE,
                        TResultMetaData::createStringMetadata(formatPrice(FDecodeRowStringBuffer)));
    return result;
}

int TUPCEANExtension2Support::decodeAddOnDigits(const TBitArray& row, TGuardRange startRange,
                                                std::string& resultString) {
    int parity = 0;
    const size_t before = resultString.size();
    const int rowOffset = readAddOnDigits(row, startRange, resultString, FDecodeMiddleCounters, 2, parity);
    if (rowOffset < 0) return -1;
    // Both indexes are valid because readAddOnDigits succeeds only after adding exactly two
    // digits.
    const int value = (resultString[before] - '0') * 10 + (resultString[before + 1] - '0');
    // The remainder of the value by 4 must equal the parity set: "37" leaves 1, so it is accepted
    // only with parity 1.
    if (value % 4 != parity) return -1;
    return rowOffset;
}

std::unique_ptr<TReadResult> TUPCEANExtension2Support::decodeRow(int rowNumber, const TBitArray& row,
                                                                 TGuardRange extensionStartRange) {
    FDecodeRowStringBuffer.clear();
    const int end = decodeAddOnDigits(row, extensionStartRange, FDecodeRowStringBuffer);
    if (end < 0) return nullptr;
    auto result = addOnResult(rowNumber, extensionStartRange, end, FDecodeRowStringBuffer);
    result->putMetaData(TResultMetadataType::ISSUE_NUMBER,
                        TResultMetaData::createStringMetadata(FDecodeRowStringBuffer));
    return result;
}

std::unique_ptr<TReadResult> TUPCEANExtensionSupport::decodeRow(int rowNumber, const TBitArray& row, int rowOffset) {
    const auto range = TUPCEANReader::findGuardPattern(row, rowOffset, false, ADD_ON_START_GUARD);
    if (!range) return nullptr;
    // The five-digit reader goes first because the two-digit one does not look at what follows its
    // second digit and could accept the beginning of a longer add-on.
    if (auto result = FFiveSupport.decodeRow(rowNumber, row, *range)) return result;
    return FTwoSupport.decodeRow(rowNumber, row, *range);
}

} // namespace barcode
