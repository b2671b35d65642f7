#include "barcode/OneD/ITFReader.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace barcode {

static_assert(TITFReader::AVERAGE_VARIANCE_LIMIT == 107 && TITFReader::ELEMENT_VARIANCE_LIMIT == 199);

TITFReader::TITFReader() { resultString.reserve(20); }

int TITFReader::firstDarkPixel(const TBitArray& row) {
    const int offset = row.getNextSet(0);
    return offset == row.Size() ? -1 : offset;
}

bool TITFReader::checkLeadingQuietZone(const TBitArray& row, int guardStart) const {
    auto quietCount = std::min<int64_t>(int64_t{narrowWidth} * 10, guardStart);
    for (int i = guardStart - 1; quietCount > 0 && i >= 0; --i) {
        if (row.GetBit(i)) break;
        --quietCount;
    }
    return quietCount == 0;
}

std::optional<TITFReader::TRange> TITFReader::findItfGuard(const TBitArray& row, int rowOffset,
                                                         std::span<const int> pattern) {
    const size_t patternLength = pattern.size();
    if (patternLength < 2 || patternLength > guardCounters.size() || rowOffset < 0) return std::nullopt;
    const std::span<int> counters(guardCounters.data(), patternLength);
    std::fill(counters.begin(), counters.end(), 0);

    const int width = row.Size();
    size_t position = 0;
    int patternStart = rowOffset;
    bool isWhite = false;
    for (int x = rowOffset; x < width; ++x) {
        if (row.GetBit(x) != isWhite) {
            ++counters[position];
            continue;
        }
        if (position == patternLength - 1) {
            if (scorePattern(counters, pattern, ELEMENT_VARIANCE_LIMIT) < AVERAGE_VARIANCE_LIMIT)
                return TRange{patternStart, x};
            // Slide the window by one bar-space pair.
            patternStart += counters[0] + counters[1];
            std::copy(counters.begin() + 2, counters.end(), counters.begin());
            counters[patternLength - 2] = 0;
            counters[patternLength - 1] = 0;
            --position;
        } else {
            ++position;
        }
        counters[position] = 1;
        isWhite = !isWhite;
    }
    return std::nullopt;
}

std::optional<TITFReader::TRange> TITFReader::findItfStart(const TBitArray& row) {
    const int offset = firstDarkPixel(row);
    if (offset < 0) return std::nullopt;
    const auto range = findItfGuard(row, offset, ITF_START_GUARD);
    if (!range) return std::nullopt;
    // The guard is four narrow elements wide.
    narrowWidth = ((*range)[1] - (*range)[0]) >> 2;
    if (!checkLeadingQuietZone(row, (*range)[0])) return std::nullopt;
    return range;
}

std::optional<TITFReader::TRange> TITFReader::findItfEnd(const TBitArray& row) {
    // Search the end guard from the right on a reversed copy; the caller's row stays as it is.
    reversedRow = row;
    reversedRow.Reverse();
    const int offset = firstDarkPixel(reversedRow);
    if (offset < 0) return std::nullopt;
    const auto range = findItfGuard(reversedRow, offset, ITF_END_GUARD_REVERSED);
    if (!range || !checkLeadingQuietZone(reversedRow, (*range)[0])) return std::nullopt;
    const int size = reversedRow.Size();
    return TRange{size - (*range)[1], size - (*range)[0]};
}

std::optional<int> TITFReader::matchDigitPattern(std::span<const int> counters) {
    int bestVariance = AVERAGE_VARIANCE_LIMIT;
    std::optional<int> bestMatch;
    for (size_t digit = 0; digit < ITF_DIGIT_PATTERNS.size(); ++digit) {
        const int variance = scorePattern(counters, ITF_DIGIT_PATTERNS[digit], ELEMENT_VARIANCE_LIMIT);
        if (variance < bestVariance) {
            bestVariance = variance;
            bestMatch = static_cast<int>(digit);
        }
    }
    return bestMatch;
}

bool TITFReader::decodePairs(const TBitArray& row, int payloadStart, int payloadEnd, std::string& result) {
    while (payloadStart < payloadEnd) {
        if (!recordPattern(row, payloadStart, pairCounters)) return false;
        // The bars carry the first digit of the pair, the interleaved spaces the second.
        for (size_t k = 0; k < barCounters.size(); ++k) {
            barCounters[k] = pairCounters[2 * k];
            spaceCounters[k] = pairCounters[2 * k + 1];
        }
        const auto barDigit = matchDigitPattern(barCounters);
        if (!barDigit) return false;
        result.push_back(static_cast<char>('0' + *barDigit));
        const auto spaceDigit = matchDigitPattern(spaceCounters);
        if (!spaceDigit) return false;
        result.push_back(static_cast<char>('0' + *spaceDigit));
        payloadStart += std::accumulate(pairCounters.begin(), pairCounters.end(), 0);
    }
    return true;
}

std::unique_ptr<TReadResult> TITFReader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    const auto start = findItfStart(row);
    if (!start) return nullptr;
    const auto end = findItfEnd(row);
    if (!end) return nullptr;

    // Guards back to back carry no digits: there is no text to answer with.
    resultString.clear();
    if (!decodePairs(row, (*start)[1], (*end)[0], resultString) || resultString.empty()) return nullptr;

    // Short results must have an allowed length; anything longer than every allowed length passes.
    std::span<const int> allowedLengths = DEFAULT_ITF_LENGTHS;
    int maxAllowedLength = LONGEST_DEFAULT_ITF_LENGTH;
    if (hints != nullptr) {
        if (const std::vector<int>* lengths = hints->integers(TDecodeHintType::ALLOWED_LENGTHS);
            lengths != nullptr && !lengths->empty()) {
            allowedLengths = *lengths;
            maxAllowedLength = 0;
        }
    }
    const int length = static_cast<int>(resultString.size());
    if (length <= LONGEST_DEFAULT_ITF_LENGTH) {
        bool lengthOK = false;
        for (int allowedLength : allowedLengths) {
            if (length == allowedLength) {
                lengthOK = true;
                break;
            }
            maxAllowedLength = std::max(maxAllowedLength, allowedLength);
        }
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
    return std::make_unique<TReadResult>(resultString, std::vector<uint8_t>{}, std::vector<TResultPoint>{left, right},
                                         TBarcodeFormat::ITF);
}

} // namespace barcode
