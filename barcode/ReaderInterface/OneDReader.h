#pragma once
// Base of the one-dimensional readers: scans rows middle-out in both directions, retries on the
// turned picture when asked to try harder, and measures bars and spaces.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Model/Reader.h"

namespace barcode {

using TGuardRange = std::array<int, 2>; // [start, end) of a pattern in a row

// The row's runs of one colour, light first (a row that starts dark starts with an empty light
// run): their widths and where each starts.
void splitRuns(const TBitArray& row, std::vector<int>& widths, std::vector<int>& starts);

class TOneDReader : public IReader {
public:
    static constexpr int FIXED_POINT_SHIFT = 8;
    static constexpr int VARIANCE_SCALE = 1 << FIXED_POINT_SHIFT;

    using IReader::decode;
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const THints* hints) override;

    // The symbol in one row (set bit = dark), possibly reversed; null when there is none.
    virtual std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) = 0;

    // Run lengths of counters.size() elements from `start`; false when the row ends too early.
    static bool recordPattern(const TBitArray& row, int start, std::span<int> counters);
    // The total width of the measured elements.
    static int counterSum(std::span<const int> counters) {
        int total = 0;
        for (int counter : counters) total += counter;
        return total;
    }
    // Fixed-point mismatch of run lengths against a pattern in modules; INT_MAX for no match.
    static int scorePattern(std::span<const int> counters, std::span<const int> pattern, int maxIndividualVariance);

    // scorePattern for one set of counters against many patterns: the parts that depend only on the
    // counters and the patterns' length in modules are worked out once, for the first pattern of
    // each length.
    class TPatternScorer {
    public:
        TPatternScorer(std::span<const int> counters, int maxIndividualVariance)
            : FCounters(counters), FMaxIndividualVariance(maxIndividualVariance) {}
        int operator()(std::span<const int> pattern);
        // Whether element i of the counters is within the variance limit of `width` modules in a
        // pattern `patternLength` modules long, as the score tests each element: a pattern with an
        // element that does not fit scores INT_MAX.
        bool elementFits(size_t i, int width, int64_t patternLength) {
            return i < FCounters.size() && prepare(patternLength) && variance(i, width) <= FLimit;
        }

    private:
        // The unit bar width for patterns of this length; false when none can match.
        bool prepare(int64_t patternLength) {
            if (patternLength != FPatternLength) computeUnit(patternLength);
            return FUnitBarWidth >= 0 && FTotal > 0;
        }
        void computeUnit(int64_t patternLength);
        int64_t variance(size_t i, int width) const {
            const int64_t counter = static_cast<int64_t>(FCounters[i]) << FIXED_POINT_SHIFT;
            const int64_t scaled = static_cast<int64_t>(width) * FUnitBarWidth;
            return counter > scaled ? counter - scaled : scaled - counter;
        }

        std::span<const int> FCounters;
        int FMaxIndividualVariance;
        int64_t FPatternLength = -1;                        // of the patterns the values below were worked out for
        int64_t FTotal = 0, FUnitBarWidth = -1, FLimit = 0; // FUnitBarWidth < 0: no match possible
        bool FNarrow = false;
    };

protected:
    // The list of integers a hint holds; nullptr when the hint is missing or holds a value of
    // another kind, which readers ignore rather than fail the row on.
    static const std::vector<int>* integerHint(const THints* hints, TDecodeHintType key);

    // Slides a window of counters.size() run lengths along the row, from the first pixel at or
    // after `offset` that has the first element's colour (light when `whiteFirst`, else dark).
    // Each time the window is full, `matches(patternStart, end)` judges the counters; a window
    // that does not match moves on by one bar-space pair. Empty when the row ends first.
    template <typename Matches>
    static std::optional<TGuardRange> findPattern(const TBitArray& row, int offset, bool whiteFirst,
                                                  std::span<int> counters, Matches&& matches) {
        std::fill(counters.begin(), counters.end(), 0);
        const size_t n = counters.size();
        if (n < 2) return std::nullopt;
        const int width = row.size();
        offset = std::max(offset, 0);
        offset = whiteFirst ? row.getNextUnset(offset) : row.getNextSet(offset);

        bool isWhite = whiteFirst;
        size_t position = 0;
        int patternStart = offset;
        int x = offset;
        while (true) {
            // The rest of the current element's run in one step.
            const int runEnd = isWhite ? row.getNextSet(x) : row.getNextUnset(x);
            counters[position] += runEnd - x;
            x = runEnd;
            if (x >= width) break;
            // x is the first pixel of the next element.
            if (position == n - 1) {
                if (matches(patternStart, x)) return TGuardRange{patternStart, x};
                patternStart += counters[0] + counters[1];
                std::copy(counters.begin() + 2, counters.end(), counters.begin());
                counters[n - 2] = 0;
                counters[n - 1] = 0;
                position = n - 2;
            } else {
                ++position;
            }
            counters[position] = 1;
            isWhite = !isWhite;
            ++x;
        }
        return std::nullopt;
    }

    // Reads characters of counters.size() elements each, the first from the dark pixel at or after
    // `nextStart` and each further one from the next dark pixel, appending what `toCharacter`
    // (counters -> optional char) makes of them, until it yields the stop character '*', which is
    // not appended. Answers the stop character's start and the first dark pixel after it (the row's
    // size when there is none), or nothing when a character cannot be read.
    template <typename ToCharacter>
    static std::optional<std::array<int, 2>> readToStopCharacter(const TBitArray& row, int nextStart,
                                                                 std::span<int> counters, std::string& text,
                                                                 ToCharacter&& toCharacter) {
        nextStart = row.getNextSet(nextStart);
        while (true) {
            if (!recordPattern(row, nextStart, counters)) return std::nullopt;
            const std::optional<char> character = toCharacter(counters);
            if (!character) return std::nullopt;
            const int characterStart = nextStart;
            nextStart = row.getNextSet(nextStart + counterSum(counters));
            if (*character == '*') return std::array<int, 2>{characterStart, nextStart};
            text.push_back(*character);
        }
    }

private:
    std::unique_ptr<TReadResult> scanRows(TBinaryBitmap& image, const THints* hints);
};

} // namespace barcode
