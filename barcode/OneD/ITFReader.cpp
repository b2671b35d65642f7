/*
 * Decodes one row of Interleaved 2 of 5 digits. decodeRow finds the start guard from the left and
 * the end guard on a reversed copy of the row, decodes the digit pairs between them and then tests
 * the length of the text. Guards and digits are both accepted by comparing scorePattern's mismatch
 * with the same average limit. The counters, the reversed row and the text are members reused by
 * each call, so a reader object serves one row at a time.
 */
#include "barcode/OneD/ITFReader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace barcode {

// Pins the truncated integer limits: 256 * 42 / 100 is 107.52 and 256 * 78 / 100 is 199.68, both
// cut to whole numbers.
static_assert(TITFReader::AVERAGE_VARIANCE_LIMIT == 107 && TITFReader::ELEMENT_VARIANCE_LIMIT == 199);

TITFReader::TITFReader() { FResultString.reserve(20); }

int TITFReader::narrowWidth(TGuardRange startGuard) { return (startGuard[1] - startGuard[0]) >> 2; }

bool TITFReader::checkLeadingQuietZone(const TBitArray& row, int guardStart, int narrow) {
    // With a narrow width of 3 and a guard at 12, only 12 light pixels are required instead of 30.
    // The product is formed in 64 bits so that it cannot overflow.
    const auto quiet = static_cast<int>(std::min<int64_t>(int64_t{narrow} * 10, guardStart));
    return row.isRange(guardStart - quiet, guardStart, false);
}

std::optional<TGuardRange> TITFReader::findItfGuard(const TBitArray& row, std::span<const int> pattern) {
    if (pattern.size() > FGuardCounters.size()) return std::nullopt;
    // The view has as many elements as the pattern, four for the start guard and three for the end
    // guard, over the same storage.
    const std::span<int> counters(FGuardCounters.data(), pattern.size());
    return findPattern(row, 0, false, counters, [&](int, int) {
        return scorePattern(counters, pattern, ELEMENT_VARIANCE_LIMIT) < AVERAGE_VARIANCE_LIMIT;
    });
}

std::optional<TGuardRange> TITFReader::findItfStart(const TBitArray& row) {
    const auto range = findItfGuard(row, ITF_START_GUARD);
    if (!range || !checkLeadingQuietZone(row, (*range)[0], narrowWidth(*range))) return std::nullopt;
    return range;
}

std::optional<TGuardRange> TITFReader::findItfEnd(const TBitArray& row, TGuardRange startGuard) {
    // Search the end guard from the right on a reversed copy; the caller's row stays as it is.
    FReversedRow = row;
    FReversedRow.reverse();
    const auto range = findItfGuard(FReversedRow, ITF_END_GUARD_REVERSED);
    // The quiet zone uses the start guard's narrow width because the end guard contains a wide
    // bar, so a quarter of its length would not be one narrow element.
    if (!range || !checkLeadingQuietZone(FReversedRow, (*range)[0], narrowWidth(startGuard))) return std::nullopt;
    const int size = FReversedRow.size();
    // Mirroring swaps the two ends: in a row of 100 pixels, the reversed range 10 to 15 becomes 85
    // to 90.
    return TGuardRange{size - (*range)[1], size - (*range)[0]};
}

std::optional<int> TITFReader::matchDigitPattern(std::span<const int> counters) {
    int bestVariance = AVERAGE_VARIANCE_LIMIT;
    std::optional<int> bestMatch;
    for (size_t digit = 0; digit < ITF_DIGIT_PATTERNS.size(); ++digit) {
        const int variance = scorePattern(counters, ITF_DIGIT_PATTERNS[digit], ELEMENT_VARIANCE_LIMIT);
        // The strict comparison rejects a mismatch equal to the limit and leaves a tie with the
        // lower digit.
        if (variance < bestVariance) {
            bestVariance = variance;
            bestMatch = static_cast<int>(digit);
        }
    }
    return bestMatch;
}

bool TITFReader::decodePairs(const TBitArray& row, int payloadStart, int payloadEnd, std::string& result) {
    while (payloadStart < payloadEnd) {
        if (!recordPattern(row, payloadStart, FPairCounters)) return false;
        // The bars carry the first digit of the pair, the interleaved spaces the second.
        for (size_t k = 0; k < FBarCounters.size(); ++k) {
            // Widths 1 3 1 1 3 1 3 1 1 3 split into bars 1 1 3 3 1, digit 0, and spaces 3 1 1 1 3,
            // digit 1, so the pair reads "01".
            FBarCounters[k] = FPairCounters[2 * k];
            FSpaceCounters[k] = FPairCounters[2 * k + 1];
        }
        const auto barDigit = matchDigitPattern(FBarCounters);
        if (!barDigit) return false;
        result.push_back(static_cast<char>('0' + *barDigit));
        const auto spaceDigit = matchDigitPattern(FSpaceCounters);
        if (!spaceDigit) return false;
        result.push_back(static_cast<char>('0' + *spaceDigit));
        payloadStart += counterSum(FPairCounters);
    }
    return true;
}

std::unique_ptr<TReadResult> TITFReader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    const auto start = findItfStart(row);
    if (!start) return nullptr;
    const auto end = findItfEnd(row, *start);
    if (!end) return nullptr;

    // Guards back to back carry no digits: there is no text to answer with.
    FResultString.clear();
    if (!decodePairs(row, (*start)[1], (*end)[0], FResultString) || FResultString.empty()) return nullptr;

    // Short results must have an allowed length; anything longer than every allowed length passes.
    std::span<const int> allowedLengths = DEFAULT_ITF_LENGTHS;
    int maxAllowedLength = LONGEST_DEFAULT_ITF_LENGTH;
    if (const std::vector<int>* lengths = integerHint(hints, TDecodeHintType::ALLOWED_LENGTHS);
        lengths != nullptr && !lengths->empty()) {
        allowedLengths = *lengths;
        // The default maximum is dropped so that the loop below finds the longest length among the
        // caller's own.
        maxAllowedLength = 0;
    }
    const int length = static_cast<int>(FResultString.size());
    if (length <= LONGEST_DEFAULT_ITF_LENGTH) {
        bool lengthOK = false;
        for (int allowedLength : allowedLengths) {
            if (length == allowedLength) {
                lengthOK = true;
                break;
            }
            maxAllowedLength = std::max(maxAllowedLength, allowedLength);
        }
        // With the single allowed length 6, a text of 4 digits is refused and one of 8 passes. The
        // maximum may be incomplete after an early break, but then lengthOK is already set.
        if (!lengthOK && length <= maxAllowedLength) return nullptr;
    }

    // The inner edges of the two guards.
    const auto y = static_cast<float>(rowNumber);
    const TResultPoint left(static_cast<float>((*start)[1]), y);
    const TResultPoint right(static_cast<float>((*end)[0]), y);
    if (const TResultPointCallback* callback = resultPointCallback(hints)) {
        (*callback)(left);
        (*callback)(right);
    }
    return std::make_unique<TReadResult>(FResultString, std::vector<uint8_t>{}, std::vector<TResultPoint>{left, right},
                                         TBarcodeFormat::ITF);
}

} // namespace barcode
