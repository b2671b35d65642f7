/*
 * Searches a picture for one one-dimensional symbol and supplies the measurements its readers work
 * from. decode runs scanRows on the picture as given and then, if the hints and the picture allow,
 * on a turned copy. scanRows hands rows to the subclass's decodeRow, and the first one that reads
 * ends the search. A reader can fill counters with recordPattern and compare them with patterns
 * through TPatternScorer, which works in integers with 8 fractional bits.
 */
#include "barcode/ReaderInterface/OneDReader.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <variant>

namespace barcode {

// Even entries are light runs, odd ones dark. Dark, dark, light gives widths 0, 2, 1 and starts 0,
// 0, 2: the first search ends where it began, so only the colour flips. An empty row leaves both
// lists empty.
void splitRuns(const TBitArray& row, std::vector<int>& widths, std::vector<int>& starts) {
    widths.clear();
    starts.clear();
    bool dark = false;
    for (int x = 0; x < row.size();) {
        const int end = dark ? row.getNextUnset(x) : row.getNextSet(x);
        starts.push_back(x);
        widths.push_back(end - x);
        x = end;
        dark = !dark;
    }
}

std::unique_ptr<TReadResult> TOneDReader::decode(TBinaryBitmap& image, const THints* hints) {
    if (auto result = scanRows(image, hints)) return result;

    const bool tryHarder =
        hasHint(hints, TDecodeHintType::TRY_HARDER) && !hasHint(hints, TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
    if (!tryHarder || !image.rotateSupported()) return nullptr;

    std::unique_ptr<TBinaryBitmap> rotated = image.rotateCounterClockwise();
    auto result = scanRows(*rotated, hints);
    if (!result) return nullptr;

    // Record the turn, adding to an orientation the reader may already have set.
    int orientation = 270;
    // An orientation of 180 becomes (180 + 270) % 360 = 90. The sum is made in 64 bits because a
    // value near the int32_t limit would overflow.
    if (const TResultMetaData* metadata = result->resultMetaData()) {
        if (const int32_t* old = metadata->getInteger(TResultMetadataType::ORIENTATION))
            orientation = static_cast<int>((static_cast<int64_t>(*old) + 270) % 360);
    }
    result->putMetaData(TResultMetadataType::ORIENTATION, TResultMetaData::createIntegerMetadata(orientation));

    // Bring the points back into the frame of the picture we were given.
    std::vector<TResultPoint> points = result->resultPoints();
    // The turned picture's height is the original width. With a height of 100, the point (30, 20)
    // goes back to (79, 30).
    const float height = static_cast<float>(rotated->height());
    for (TResultPoint& point : points) point = TResultPoint(height - point.y() - 1.0f, point.x());
    result->setResultPoints(std::move(points));
    return result;
}

std::unique_ptr<TReadResult> TOneDReader::scanRows(TBinaryBitmap& image, const THints* hints) {
    const int width = image.width();
    const int height = image.height();
    if (width < 1 || height < 1) return nullptr;
    TBitArray row(width);

    // Positions measured on a reversed row must never reach the callback: the reversed attempt
    // gets the same hints without it.
    std::optional<THints> reversedHints;
    const THints* hintsForReversed = hints;
    if (hasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
        // A copy, so that the caller's hints keep the callback for the forward attempts.
        reversedHints.emplace(*hints);
        reversedHints->remove(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
        hintsForReversed = &*reversedHints;
    }

    // Visit rows middle-out, 5 rows apart: middle, middle - 5, middle + 5, ...
    const int middle = height >> 1;
    constexpr int rowStep = 5;
    // A height of 20 visits rows 10, 5, 15 and 0, then stops at 20. Nothing is lost by stopping at
    // the first row outside: its counterpart on the other side is already visited or outside too.
    for (int x = 0; x < height; ++x) {
        const int64_t stepsAway = (static_cast<int64_t>(x) + 1) >> 1;
        const int64_t offset = rowStep * stepsAway;
        const int64_t rowNumber64 = (x & 1) == 0 ? middle + offset : middle - offset;
        if (rowNumber64 < 0 || rowNumber64 >= height) break;
        const int rowNumber = static_cast<int>(rowNumber64);

        if (!image.getBlackRow(rowNumber, row)) continue;

        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 1) row.reverse();
            auto result = decodeRow(rowNumber, row, attempt == 0 ? hints : hintsForReversed);
            if (!result) continue;
            if (attempt == 1) {
                // Mirror the two row-end points back into the unreversed row.
                std::vector<TResultPoint> points = result->resultPoints();
                // With a width of 100, x = 10 on the reversed row is x = 89 here.
                for (size_t i = 0; i < points.size() && i < 2; ++i)
                    points[i] = TResultPoint(static_cast<float>(width) - points[i].x() - 1.0f, points[i].y());
                result->setResultPoints(std::move(points));
            }
            return result;
        }
    }
    return nullptr;
}

const std::vector<int>* TOneDReader::integerHint(const THints* hints, TDecodeHintType key) {
    const THintValue* value = hints != nullptr ? hints->find(key) : nullptr;
    return value != nullptr ? std::get_if<std::vector<int>>(value) : nullptr;
}

// The first counter takes the colour of the pixel at `start`, whichever it is. A failed call can
// leave zeros or partial lengths behind, so the counters count only after true.
bool TOneDReader::recordPattern(const TBitArray& row, int start, std::span<int> counters) {
    const size_t n = counters.size();
    for (int& counter : counters) counter = 0;
    const int end = row.size();
    if (start >= end || start < 0 || n == 0) return false;

    bool isWhite = !row.getBit(start);
    size_t position = 0;
    int i = start;
    while (true) {
        // The rest of the current element's run in one step.
        const int runEnd = isWhite ? row.getNextSet(i) : row.getNextUnset(i);
        counters[position] += runEnd - i;
        i = runEnd;
        if (i >= end || ++position == n) break;
        // The pixel at i is already known to begin the next element, so it is counted here and
        // stepped over.
        counters[position] = 1;
        isWhite = !isWhite;
        ++i;
    }
    // The last element may run up to the row's end.
    return position == n || (position == n - 1 && i == end);
}

void TOneDReader::TPatternScorer::computeUnit(int64_t patternLength) {
    // Stored even when no pattern of this length can match, so that prepare does not repeat the
    // work.
    FPatternLength = patternLength;
    FTotal = 0;
    for (size_t i = 0; i < FCounters.size(); ++i) FTotal += FCounters[i];
    if (FTotal < patternLength || patternLength <= 0) {
        FUnitBarWidth = -1;
        return;
    }
    // Rows are far narrower than 2^23 pixels (and 0 < patternLength <= total): the operands fit 32
    // bits, whose division is faster.
    FNarrow = FTotal < (int64_t{1} << 23);
    // 22 pixels over 11 modules give 22 * 256 / 11 = 512, two pixels a module. A variance of 128,
    // half a module, then makes the limit 256, one pixel.
    FUnitBarWidth = FNarrow ? static_cast<uint32_t>(FTotal << FIXED_POINT_SHIFT) / static_cast<uint32_t>(patternLength)
                            : (FTotal << FIXED_POINT_SHIFT) / patternLength;
    // Arithmetic shift on purpose: a negative limit stays negative and rejects every element.
    FLimit = (static_cast<int64_t>(FMaxIndividualVariance) * FUnitBarWidth) >> FIXED_POINT_SHIFT;
}

int TOneDReader::TPatternScorer::operator()(std::span<const int> pattern) {
    const size_t n = FCounters.size();
    if (pattern.size() < n) return INT_MAX;
    int64_t patternLength = 0;
    for (size_t i = 0; i < n; ++i) patternLength += pattern[i];
    if (!prepare(patternLength)) return INT_MAX;
    int64_t totalVariance = 0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t v = variance(i, pattern[i]);
        if (v > FLimit) return INT_MAX;
        totalVariance += v;
    }
    // Counters 5 and 3 against modules 1 and 1 have a unit of 1024 and are each off by 256, so the
    // score is 512 / 8 = 64 if the limit lets them through.
    const int64_t score = FNarrow && totalVariance <= int64_t{UINT32_MAX}
                              ? static_cast<uint32_t>(totalVariance) / static_cast<uint32_t>(FTotal)
                              : totalVariance / FTotal;
    return score < INT_MAX ? static_cast<int>(score) : INT_MAX;
}

int TOneDReader::scorePattern(std::span<const int> counters, std::span<const int> pattern, int maxIndividualVariance) {
    return TPatternScorer(counters, maxIndividualVariance)(pattern);
}

} // namespace barcode
