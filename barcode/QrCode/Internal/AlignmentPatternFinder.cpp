/*
 * Scans the window row by row for light, dark, light runs that each measure about one module. A
 * row match is cross-checked down the column through its centre, which also supplies the exact
 * centre row. Candidates that pass are kept in FPossibleCenters, and the search ends early when a
 * later row gives nearly the same centre and size. Rows are called i and columns j here, while
 * TResultPoint and the bit matrix take the column first.
 */
#include "barcode/QrCode/Internal/AlignmentPatternFinder.h"

#include <cmath>
#include <cstdlib>

#include "barcode/Common/Detector/MathUtils.h"

namespace barcode::qrcode {

// The position tolerance is the new sighting's module size, on each axis. Sizes may differ by one
// pixel or by the stored size, whichever is larger: a stored 4 accepts a new 7.5.
bool TAlignmentPattern::isNear(float moduleSize, float i, float j) const {
    if (std::abs(i - y()) <= moduleSize && std::abs(j - x()) <= moduleSize) {
        const float moduleSizeDiff = std::abs(moduleSize - FEstimatedModuleSize);
        return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FEstimatedModuleSize;
    }
    return false;
}

TAlignmentPattern TAlignmentPattern::mergedWith(float i, float j, float newModuleSize) const {
    // Row i averages with y and column j with x, but the constructor takes x first, hence the
    // swapped order.
    return TAlignmentPattern((x() + j) / 2.0f, (y() + i) / 2.0f, (FEstimatedModuleSize + newModuleSize) / 2.0f);
}

TAlignmentPatternFinder::TAlignmentPatternFinder(const TBitMatrix& image, int startX, int startY, int width, int height,
                                                 float moduleSize, TResultPointCallback resultPointCallback)
    : FImage(image), FStartX(startX), FStartY(startY), FWidth(width), FHeight(height), FModuleSize(moduleSize),
      FResultPointCallback(std::move(resultPointCallback)) {}

std::optional<TAlignmentPattern> TAlignmentPatternFinder::find() {
    const int maxJ = FStartX + FWidth;
    const int middleI = FStartY + (FHeight / 2);
    TStateCount stateCount{};
    for (int iGen = 0; iGen < FHeight; ++iGen) {
        // Rows from the middle outwards: middle, middle - 1, middle + 1, middle - 2, ...
        const int offset = (iGen + 1) / 2;
        // With FStartY 10 and FHeight 5 the rows are 12, 11, 13, 10, 14, so the alternation covers
        // the window without leaving it.
        const int i = middleI + ((iGen & 1) == 0 ? offset : -offset);
        stateCount.fill(0);
        int j = FStartX;
        // A light run touching the window edge cannot be measured: skip it.
        while (j < maxJ && !FImage.getBit(j, i)) ++j;
        // States 0, 1 and 2 index the leading light, dark and trailing light runs. The first dark
        // run in a row has a leading count of 0, which cannot pass the ratio check.
        int currentState = 0;
        while (j < maxJ) {
            if (FImage.getBit(j, i)) {
                if (currentState == 1) {
                    ++stateCount[1];
                } else if (currentState == 2) {
                    if (isAlignmentRatio(stateCount)) {
                        if (auto confirmed = confirmAlignmentCandidate(stateCount, i, j)) return confirmed;
                    }
                    // The trailing light run may be the leading one of the next candidate, so it
                    // is carried over, and the current dark pixel starts the new centre run.
                    stateCount[0] = stateCount[2];
                    stateCount[1] = 1;
                    stateCount[2] = 0;
                    currentState = 1;
                } else {
                    currentState = 1;
                    ++stateCount[1];
                }
            } else {
                if (currentState == 1) currentState = 2;
                ++stateCount[static_cast<size_t>(currentState)];
            }
            ++j;
        }
        // The window edge can end the last light run before a dark pixel does, so the run is
        // tested once more with maxJ as its end.
        if (isAlignmentRatio(stateCount)) {
            if (auto confirmed = confirmAlignmentCandidate(stateCount, i, maxJ)) return confirmed;
        }
    }
    // Nothing seen twice: the first candidate is the best guess.
    if (!FPossibleCenters.empty()) return FPossibleCenters.front();
    return std::nullopt;
}

bool TAlignmentPatternFinder::isAlignmentRatio(const TStateCount& stateCount) const {
    // Each run must be strictly less than half a module off: for a module of 4 pixels, 3 to 5 pass
    // while 2 and 6 fail.
    const float maxVariance = FModuleSize / 2.0f;
    for (const int count : stateCount)
        if (!(std::abs(FModuleSize - static_cast<float>(count)) < maxVariance)) return false;
    return true;
}

float TAlignmentPatternFinder::middleFromRunEnd(const TStateCount& stateCount, int end) {
    // `end` is one past the trailing light run. With end 30 and runs 4, 5, 4 the dark run covers
    // 21 to 25 and the centre is 30 - 4 - 2.5 = 23.5.
    return static_cast<float>(end - stateCount[2]) - static_cast<float>(stateCount[1]) / 2.0f;
}

// Returns a pattern only when it matches an earlier candidate; a first sighting is stored and
// yields nothing, so that find() goes on scanning.
std::optional<TAlignmentPattern> TAlignmentPatternFinder::confirmAlignmentCandidate(const TStateCount& stateCount,
                                                                                    int i, int j) {
    const int stateCountTotal = stateCount[0] + stateCount[1] + stateCount[2];
    const float centerJ = middleFromRunEnd(stateCount, j);
    const auto centerI =
        verifyAlignmentColumn(i, TMathUtils::saturatingFloor(centerJ), 2 * stateCount[1], stateCountTotal);
    if (!centerI) return std::nullopt;
    const float estimatedModuleSize = static_cast<float>(stateCountTotal) / 3.0f;
    for (const TAlignmentPattern& center : FPossibleCenters) {
        // Seen twice: that is enough.
        if (center.isNear(estimatedModuleSize, *centerI, centerJ))
            return center.mergedWith(*centerI, centerJ, estimatedModuleSize);
    }
    // Reached only when no stored centre is near, so the callback hears of new candidates and not
    // of repeats.
    FPossibleCenters.emplace_back(centerJ, *centerI, estimatedModuleSize);
    if (FResultPointCallback) FResultPointCallback(FPossibleCenters.back());
    return std::nullopt;
}

std::optional<float> TAlignmentPatternFinder::verifyAlignmentColumn(int startI, int centerJ, int maxCount,
                                                                    int originalStateCountTotal) const {
    const int maxI = FImage.height();
    TStateCount stateCount{};

    // Upwards: the dark centre, then the light ring.
    int y = startI;
    // The walk may leave the search window, as it is bounded by the image. It stops at maxCount +
    // 1, which lets the check below tell an overlong run from one that just fits.
    while (y >= 0 && FImage.getBit(centerJ, y) && stateCount[1] <= maxCount) {
        ++stateCount[1];
        --y;
    }
    // Meeting the image edge while still dark means there is no light ring on that side; a light
    // run cut by the edge is still judged by its length.
    if (y < 0 || stateCount[1] > maxCount) return std::nullopt;
    while (y >= 0 && !FImage.getBit(centerJ, y) && stateCount[0] <= maxCount) {
        ++stateCount[0];
        --y;
    }
    if (stateCount[0] > maxCount) return std::nullopt;

    // Downwards.
    y = startI + 1;
    // Starts one row below startI, which the upward walk has already counted, and adds to the same
    // dark count.
    while (y < maxI && FImage.getBit(centerJ, y) && stateCount[1] <= maxCount) {
        ++stateCount[1];
        ++y;
    }
    if (y >= maxI || stateCount[1] > maxCount) return std::nullopt;
    while (y < maxI && !FImage.getBit(centerJ, y) && stateCount[2] <= maxCount) {
        ++stateCount[2];
        ++y;
    }
    if (stateCount[2] > maxCount) return std::nullopt;

    const int stateCountTotal = stateCount[0] + stateCount[1] + stateCount[2];
    // The column total must differ from the row total by less than 40 percent: for a row total of
    // 12, a difference of 4 passes (20 < 24) and 5 fails (25 >= 24).
    if (5 * std::abs(stateCountTotal - originalStateCountTotal) >= 2 * originalStateCountTotal) return std::nullopt;
    if (!isAlignmentRatio(stateCount)) return std::nullopt;
    // y now stands one past the lower light run, just as j does in a row, so the same formula
    // gives the centre row.
    return middleFromRunEnd(stateCount, y);
}

} // namespace barcode::qrcode
