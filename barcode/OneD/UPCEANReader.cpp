/*
 * Decodes one image row of an EAN/UPC symbol from left to right, each stage starting at the x
 * where the one before it stopped. decodeRow finds the start guard; doDecodeRow then lets the
 * subclass read the digits through decodeMiddle and tests the end guard, quiet zone and check
 * digit before it looks for an add-on and a country. A failure in any of those tests makes the
 * row's result null. The text buffer and the counters are members reused from row to row, so one
 * reader object can work on only one row at a time.
 */
#include "barcode/OneD/UPCEANReader.h"

#include <algorithm>
#include <vector>

namespace barcode {

std::unique_ptr<TReadResult> TUPCEANReader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    const auto startGuard = findStartGuardPattern(row);
    if (!startGuard) return nullptr;
    return doDecodeRow(rowNumber, row, *startGuard, hints);
}

std::unique_ptr<TReadResult> TUPCEANReader::doDecodeRow(int rowNumber, const TBitArray& row,
                                                        TGuardRange startGuardRange, const THints* hints) {
    const TResultPointCallback* callback = resultPointCallback(hints);
    const float y = static_cast<float>(rowNumber);

    // decodeMiddle appends, so digits left over from the previous row have to go first.
    FDecodeRowStringBuffer.clear();
    const int endStart = decodeMiddle(row, startGuardRange, FDecodeRowStringBuffer);
    if (endStart < 0) return nullptr;
    // Points are reported as soon as they are located, so the callback can receive some from a row
    // that is rejected further down.
    if (callback != nullptr) (*callback)(TResultPoint(static_cast<float>(endStart), y));

    const auto endRange = findEndGuard(row, endStart);
    if (!endRange) return nullptr;
    // Guard centres sit on whole pixels.
    const int endCentre = ((*endRange)[0] + (*endRange)[1]) / 2;
    if (callback != nullptr) (*callback)(TResultPoint(static_cast<float>(endCentre), y));

    // The trailing quiet zone is as wide as the end guard and must lie wholly inside the row.
    const int end = (*endRange)[1];
    // With an end guard from 200 to 206, quietEnd is 212: pixels 206 to 211 must be light and the
    // row at least 213 wide.
    const int quietEnd = end + (end - (*endRange)[0]);
    if (quietEnd >= row.size() || !row.isRange(end, quietEnd, false)) return nullptr;

    std::string text = FDecodeRowStringBuffer;
    // Short text can get this far because decodeDigits stops without an error at the end of the
    // row.
    if (text.size() < 8 || !verifyCheckDigit(text)) return nullptr;

    const int startCentre = (startGuardRange[0] + startGuardRange[1]) / 2;
    const float left = static_cast<float>(startCentre);
    const float right = static_cast<float>(endCentre);
    const TBarcodeFormat format = barcodeFormat();
    auto result = std::make_unique<TReadResult>(
        text, std::vector<uint8_t>{}, std::vector<TResultPoint>{TResultPoint(left, y), TResultPoint(right, y)}, format);

    if (auto extension = FExtensionReader.decodeRow(rowNumber, row, end)) {
        result->putMetaData(TResultMetadataType::UPC_EAN_EXTENSION,
                            TResultMetaData::createStringMetadata(extension->text()));
        result->putAllMetaData(extension->resultMetaData());
        result->addResultPoints(extension->resultPoints());

        // Only a found add-on is checked against the allowed lengths.
        const std::vector<int>* allowed = integerHint(hints, TDecodeHintType::ALLOWED_EAN_EXTENSIONS);
        // A missing or empty list allows every length. With the list {5}, a symbol carrying a
        // two-digit add-on gives null for the whole row, not just for the add-on.
        if (allowed != nullptr && !allowed->empty()) {
            const int length = static_cast<int>(extension->text().size());
            if (std::find(allowed->begin(), allowed->end(), length) == allowed->end()) return nullptr;
        }
    }

    if (format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A) {
        std::string country = FEanManSupport.lookupCountryIdentifier(text);
        if (!country.empty())
            result->putMetaData(TResultMetadataType::POSSIBLE_COUNTRY, TResultMetaData::createStringMetadata(country));
    }
    return result;
}

std::optional<TGuardRange> TUPCEANReader::findStartGuardPattern(const TBitArray& row) {
    int nextStart = 0;
    while (true) {
        const auto range = findGuardPattern(row, nextStart, false, EDGE_GUARD);
        if (!range) return std::nullopt;
        const int start = (*range)[0];
        // If the quiet zone test fails, the search resumes just past this guard. A guard from 20
        // to 26 needs pixels 14 to 19 to be light.
        nextStart = (*range)[1];
        // A guard closer to the row's left edge than its own width is never accepted.
        const int quietStart = start - (nextStart - start);
        if (quietStart >= 0 && row.isRange(quietStart, start, false)) return range;
    }
}

std::optional<TGuardRange> TUPCEANReader::findGuardPattern(const TBitArray& row, int rowOffset, bool whiteFirst,
                                                           std::span<const int> pattern) {
    constexpr size_t maxElements = 8;
    // The counters live in fixed storage, so a pattern of more than eight elements counts as not
    // found.
    if (pattern.size() > maxElements) return std::nullopt;
    std::array<int, maxElements> storage{};
    const std::span<int> counters(storage.data(), pattern.size());
    return findPattern(row, rowOffset, whiteFirst, counters, [&](int, int) {
        return scorePattern(counters, pattern, ELEMENT_VARIANCE_LIMIT) < AVERAGE_VARIANCE_LIMIT;
    });
}

bool TUPCEANReader::decodeDigit(const TBitArray& row, std::span<int, 4> counters, int rowOffset,
                                std::span<const TDigitPattern> patterns, int& digit) {
    digit = -1;
    if (!recordPattern(row, rowOffset, counters)) return false;
    // Starting from the limit means a pattern must score below 122 to be taken at all; on equal
    // scores the lower index stays.
    int bestVariance = AVERAGE_VARIANCE_LIMIT;
    TPatternScorer score(counters, ELEMENT_VARIANCE_LIMIT);
    // Digits are 7 modules of elements 1 to 4 wide. The widths each element may have are found
    // once; a digit with an element of another width would score INT_MAX and is passed over.
    constexpr int DIGIT_MODULES = 7;
    // Bit w of fitting[e] is set when element e can be w modules wide, so 0b0110 allows widths 1
    // and 2.
    std::array<unsigned, 4> fitting{};
    for (size_t e = 0; e < fitting.size(); ++e)
        for (int width = 1; width <= 4; ++width)
            if (score.elementFits(e, width, DIGIT_MODULES)) fitting[e] |= 1u << width;
    for (size_t i = 0; i < patterns.size(); ++i) {
        const TDigitPattern& p = patterns[i];
        // The sets were worked out for a total of seven modules and widths 1 to 4, so a pattern or
        // element outside that is left to the scorer.
        if (p[0] + p[1] + p[2] + p[3] == DIGIT_MODULES) {
            bool possible = true;
            for (size_t e = 0; e < p.size() && possible; ++e)
                possible = p[e] < 1 || p[e] > 4 || ((fitting[e] >> p[e]) & 1u) != 0;
            if (!possible) continue;
        }
        const int variance = score(patterns[i]);
        if (variance < bestVariance) {
            bestVariance = variance;
            digit = static_cast<int>(i);
        }
    }
    return digit >= 0;
}

int TUPCEANReader::decodeDigits(const TBitArray& row, std::span<int, 4> counters, int& rowOffset, int count,
                                std::span<const TDigitPattern> patterns, std::string& resultString, bool separated) {
    if (count > 30) return -1; // one parity bit per digit
    int parity = 0;
    // Running out of row ends the loop early; the caller notices only by the shorter string.
    for (int x = 0; x < count && rowOffset < row.size(); ++x) {
        int digit = -1;
        if (!decodeDigit(row, counters, rowOffset, patterns, digit)) return -1;
        // Rows 10 to 19 stand for the same digits as rows 0 to 9: index 13 appends '3' and also
        // sets a parity bit.
        resultString.push_back(static_cast<char>('0' + digit % 10));
        rowOffset += counterSum(counters);
        // The first digit owns the highest bit. With a count of 6, an even first digit adds 32 and
        // an even last digit adds 1.
        if (digit >= 10) parity |= 1 << (count - 1 - x);
        if (separated && x != count - 1) {
            // Skip the separator: its space, then its bar.
            rowOffset = row.getNextSet(rowOffset);
            rowOffset = row.getNextUnset(rowOffset);
        }
    }
    return parity;
}

// Sums from the right, so the check digit itself has weight 1 and a valid text totals a multiple
// of ten. For 96385074 the sum is 4+21+0+15+8+9+6+27 = 90, which passes. Empty text and non-digits
// fail.
bool TUPCEANReader::checkDigitValid(std::string_view text) {
    const size_t length = text.size();
    if (length == 0) return false;
    int sum = 0;
    // Weight 3 on every second digit counting left from the one before the check digit, 1 on the others.
    for (size_t i = 0; i < length; ++i) {
        const char c = text[length - 1 - i];
        if (c < '0' || c > '9') return false;
        sum += (i % 2 == 1 ? 3 : 1) * (c - '0');
    }
    return sum % 10 == 0;
}

// Serves symbols that close with the three-element guard; TUPCEReader replaces it with a
// six-element one that begins with a space.
std::optional<TGuardRange> TUPCEANReader::findEndGuard(const TBitArray& row, int endStart) {
    return findGuardPattern(row, endStart, false, EDGE_GUARD);
}

bool TUPCEANReader::verifyCheckDigit(const std::string& text) { return checkDigitValid(text); }

} // namespace barcode
