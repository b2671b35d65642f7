#pragma once
// Interleaved 2 of 5: pairs of digits, the five bars carrying one digit and the five
// interleaved spaces the next, between a start guard and an end guard, each behind a quiet zone.
// Without a check character, short results must have one of the allowed lengths.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TITFReader : public TOneDReader {
public:
    static constexpr int AVERAGE_VARIANCE_LIMIT = VARIANCE_SCALE * 42 / 100; // 0.42
    static constexpr int ELEMENT_VARIANCE_LIMIT = VARIANCE_SCALE * 78 / 100; // 0.78
    static constexpr std::array<int, 4> ITF_START_GUARD = {1, 1, 1, 1};
    // The end guard as met from the right: wide bar, narrow space, narrow bar.
    static constexpr std::array<int, 3> ITF_END_GUARD_REVERSED = {1, 1, 3};
    static constexpr std::array<std::array<int, 5>, 10> ITF_DIGIT_PATTERNS = {{
        {1, 1, 3, 3, 1},
        {3, 1, 1, 1, 3},
        {1, 3, 1, 1, 3},
        {3, 3, 1, 1, 1},
        {1, 1, 3, 1, 3},
        {3, 1, 3, 1, 1},
        {1, 3, 3, 1, 1},
        {1, 1, 1, 3, 3},
        {3, 1, 1, 3, 1},
        {1, 3, 1, 3, 1},
    }};
    static constexpr std::array<int, 5> DEFAULT_ITF_LENGTHS = {6, 8, 10, 12, 14};
    static constexpr int LONGEST_DEFAULT_ITF_LENGTH = 14;

    TITFReader();

    using IReader::decode;
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    // The digit whose five widths best match the counters, if any matches well enough.
    static std::optional<int> matchDigitPattern(std::span<const int> counters);

private:
    std::optional<TGuardRange> findItfStart(const TBitArray& row);
    // The end guard, searched on the reversed row, answered in the row's own coordinates; its
    // quiet zone is measured in narrow widths of the start guard.
    std::optional<TGuardRange> findItfEnd(const TBitArray& row, TGuardRange startGuard);
    bool decodePairs(const TBitArray& row, int payloadStart, int payloadEnd, std::string& resultString);
    // [start, end) of the first occurrence of the guard pattern, searched from the row's first dark pixel.
    std::optional<TGuardRange> findItfGuard(const TBitArray& row, std::span<const int> pattern);
    // The width of one narrow element: the start guard is four of them.
    static int narrowWidth(TGuardRange startGuard);
    // Ten narrow widths of light pixels before the guard, or light pixels up to the row's edge.
    static bool checkLeadingQuietZone(const TBitArray& row, int guardStart, int narrow);

    std::array<int, 4> FGuardCounters{};
    std::array<int, 10> FPairCounters{};
    std::array<int, 5> FBarCounters{};
    std::array<int, 5> FSpaceCounters{};
    TBitArray FReversedRow;
    std::string FResultString;
};

} // namespace barcode
