#include "barcode/QrCode/Internal/FinderPatternFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "barcode/Common/Detector/MathUtils.h"

namespace barcode::qrcode {

namespace {

constexpr int CENTER_QUORUM = 2;
constexpr int MAX_MODULES = 97; // a version 20 symbol, the largest that the default row step still finds
// The most candidates, most often seen first, whose every three symbolLikeThree weighs.
constexpr size_t MAX_GEOMETRY_CANDIDATES = 24;

void shiftCountsByTwo(std::array<int, 5>& stateCount) {
    stateCount[0] = stateCount[2];
    stateCount[1] = stateCount[3];
    stateCount[2] = stateCount[4];
    stateCount[3] = 1;
    stateCount[4] = 0;
}

// Module coordinates inside the image are small, but a float is never turned into an int unchecked.
int floorToInt(float value) { return TMathUtils::saturatingFloor(value); }

int totalOf(const std::array<int, 5>& stateCount) {
    return stateCount[0] + stateCount[1] + stateCount[2] + stateCount[3] + stateCount[4];
}

} // namespace

bool TFinderPattern::isNear(float moduleSize, float i, float j) const {
    if (std::abs(i - y()) <= moduleSize && std::abs(j - x()) <= moduleSize) {
        const float moduleSizeDiff = std::abs(moduleSize - FEstimatedModuleSize);
        return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FEstimatedModuleSize;
    }
    return false;
}

TFinderPattern TFinderPattern::mergedWith(float i, float j, float newModuleSize) const {
    const float n = static_cast<float>(FCount);
    const float n1 = static_cast<float>(FCount) + 1.0f;
    const float combinedX = (n * x() + j) / n1;
    const float combinedY = (n * y() + i) / n1;
    const float combinedModuleSize = (n * FEstimatedModuleSize + newModuleSize) / n1;
    return TFinderPattern(combinedX, combinedY, combinedModuleSize, FCount + 1);
}

TFinderPatternFinder::TFinderPatternFinder(const TBitMatrix& image, TResultPointCallback resultPointCallback)
    : FImage(image), FResultPointCallback(std::move(resultPointCallback)) {}

bool TFinderPatternFinder::isFinderRatio(std::span<const int, 5> stateCount) {
    int64_t totalModuleSize = 0;
    for (const int count : stateCount) {
        if (count == 0) return false;
        totalModuleSize += count;
    }
    if (totalModuleSize < 7) return false;
    // Fixed point with 8 fractional bits.
    const int64_t moduleSize = (totalModuleSize << 8) / 7;
    const int64_t maxVariance = moduleSize / 2;
    auto off = [](int64_t expected, int count) { return std::llabs(expected - (static_cast<int64_t>(count) << 8)); };
    return off(moduleSize, stateCount[0]) < maxVariance && off(moduleSize, stateCount[1]) < maxVariance &&
           off(3 * moduleSize, stateCount[2]) < 3 * maxVariance && off(moduleSize, stateCount[3]) < maxVariance &&
           off(moduleSize, stateCount[4]) < maxVariance;
}

float TFinderPatternFinder::middleFromRunEnd(const TStateCount& stateCount, int end) {
    return static_cast<float>(end - stateCount[4] - stateCount[3]) - static_cast<float>(stateCount[2]) / 2.0f;
}

std::optional<TFinderPatternInfo> TFinderPatternFinder::find(const THints* hints) {
    const bool tryHarder = hasHint(hints, TDecodeHintType::TRY_HARDER);
    // Patterns chosen by how they lie are looked for on every row: a pattern in the data may agree
    // in size with two real ones, and stopping there, or jumping to where the third should be,
    // would miss the real third one.
    const bool geometry = hasHint(hints, TDecodeHintType::QR_FINDER_GEOMETRY);
    const int maxI = FImage.height();
    const int maxJ = FImage.width();

    // Look at a few rows per smallest expected module, or every third row when trying harder.
    int iSkip = (3 * maxI) / (4 * MAX_MODULES);
    if (iSkip < 3 || tryHarder) iSkip = 3;

    bool done = false;
    TStateCount stateCount{};
    TBitArray row(maxJ);
    for (int i = iSkip - 1; i < maxI && !done; i += iSkip) {
        stateCount.fill(0);
        int currentState = 0;
        int j = 0;
        FImage.getRow(i, row);
        while (j < maxJ) {
            // A run of one colour is counted whole; only the light pixel after five complete runs
            // needs a look of its own.
            const bool dark = row.getBit(j);
            const int runEnd = std::min(maxJ, dark ? row.getNextUnset(j) : row.getNextSet(j));
            if (dark) {
                if ((currentState & 1) == 1) ++currentState; // a dark pixel ends a light run
                stateCount[static_cast<size_t>(currentState)] += runEnd - j;
                j = runEnd;
                continue;
            }
            if ((currentState & 1) == 1) {
                stateCount[static_cast<size_t>(currentState)] += runEnd - j;
                j = runEnd;
                continue;
            }
            if (currentState != 4) {
                ++currentState;
                stateCount[static_cast<size_t>(currentState)] += runEnd - j;
                j = runEnd;
                continue;
            }
            {
                // Five runs are complete: a finder pattern crossing?
                if (isFinderRatio(stateCount)) {
                    if (confirmCandidate(stateCount, i, j)) {
                        // Once a pattern is found, look at every other row.
                        iSkip = 2;
                        if (!geometry && FHasSkipped) {
                            done = confirmedCentersAgree();
                        } else if (!geometry) {
                            const int rowSkip = rowSkipEstimate();
                            if (rowSkip > stateCount[2]) {
                                // Jump over the rows between the first two patterns and end this row.
                                i += rowSkip - stateCount[2] - iSkip;
                                j = maxJ - 1;
                            }
                        }
                        stateCount.fill(0);
                        currentState = 0;
                    } else {
                        // Keep the last dark, light pair and look at this light pixel again.
                        shiftCountsByTwo(stateCount);
                        currentState = 3;
                        continue;
                    }
                } else {
                    shiftCountsByTwo(stateCount);
                    currentState = 3;
                }
            }
            ++j;
        }
        if (isFinderRatio(stateCount) && confirmCandidate(stateCount, i, maxJ)) {
            iSkip = stateCount[0];
            if (FHasSkipped) done = confirmedCentersAgree();
        }
    }

    std::optional<std::array<TFinderPattern, 3>> patternInfo;
    if (geometry) patternInfo = symbolLikeThree();
    if (!patternInfo) patternInfo = chooseBestThree();
    if (!patternInfo) return std::nullopt;
    TFinderPatternHelpers::orderBestPatterns(*patternInfo);
    return TFinderPatternInfo(*patternInfo);
}

bool TFinderPatternFinder::confirmCandidate(const TStateCount& stateCount, int i, int j) {
    const int stateCountTotal = totalOf(stateCount);
    float centerJ = middleFromRunEnd(stateCount, j);
    const int firstCenterJ = floorToInt(centerJ);
    const auto centerI = verifyColumn(i, firstCenterJ, stateCount[2], stateCountTotal);
    if (!centerI) return false;
    const auto confirmedJ = verifyRow(firstCenterJ, floorToInt(*centerI), stateCount[2], stateCountTotal);
    if (!confirmedJ) return false;
    centerJ = *confirmedJ;
    if (!verifyDiagonal(floorToInt(*centerI), floorToInt(centerJ), stateCount[2], stateCountTotal)) return false;

    const float estimatedModuleSize = static_cast<float>(stateCountTotal) / 7.0f;
    for (TFinderPattern& center : FPossibleCenters) {
        // A pattern seen before: refine its position and size.
        if (center.isNear(estimatedModuleSize, *centerI, centerJ)) {
            center = center.mergedWith(*centerI, centerJ, estimatedModuleSize);
            return true;
        }
    }
    FPossibleCenters.emplace_back(centerJ, *centerI, estimatedModuleSize);
    if (FResultPointCallback) FResultPointCallback(FPossibleCenters.back());
    return true;
}

std::optional<TFinderPatternFinder::TCrossCheck> TFinderPatternFinder::crossCheckRuns(int startX, int startY, int dx,
                                                                                      int dy, int maxCount) const {
    const int width = FImage.width();
    const int height = FImage.height();
    // Pixel k steps from the start along the direction; negative k go against it.
    auto inside = [&](int k) {
        const int x = startX + k * dx, y = startY + k * dy;
        return x >= 0 && y >= 0 && x < width && y < height;
    };
    auto black = [&](int k) { return FImage.getBit(startX + k * dx, startY + k * dy); };
    TStateCount stateCount{};

    // Backwards: the centre, the light ring, the outer dark ring (which may reach maxCount).
    int k = 0;
    while (inside(k) && black(k)) {
        ++stateCount[2];
        --k;
    }
    if (!inside(k)) return std::nullopt;
    while (inside(k) && !black(k) && stateCount[1] <= maxCount) {
        ++stateCount[1];
        --k;
    }
    if (!inside(k) || stateCount[1] > maxCount) return std::nullopt;
    while (inside(k) && black(k) && stateCount[0] <= maxCount) {
        ++stateCount[0];
        --k;
    }
    if (stateCount[0] > maxCount) return std::nullopt;

    // Forwards: the runs must stay under maxCount.
    k = 1;
    while (inside(k) && black(k)) {
        ++stateCount[2];
        ++k;
    }
    if (!inside(k)) return std::nullopt;
    while (inside(k) && !black(k) && stateCount[3] < maxCount) {
        ++stateCount[3];
        ++k;
    }
    if (!inside(k) || stateCount[3] >= maxCount) return std::nullopt;
    while (inside(k) && black(k) && stateCount[4] < maxCount) {
        ++stateCount[4];
        ++k;
    }
    if (stateCount[4] >= maxCount) return std::nullopt;
    return TCrossCheck{stateCount, k};
}

std::optional<float> TFinderPatternFinder::verifyColumn(int startI, int centerJ, int maxCount,
                                                        int originalStateCountTotal) const {
    const auto runs = crossCheckRuns(centerJ, startI, 0, 1, maxCount);
    if (!runs) return std::nullopt;
    // The vertical extent must be close to the horizontal one.
    const int stateCountTotal = totalOf(runs->stateCount);
    if (5 * std::abs(stateCountTotal - originalStateCountTotal) >= 2 * originalStateCountTotal) return std::nullopt;
    if (!isFinderRatio(runs->stateCount)) return std::nullopt;
    return middleFromRunEnd(runs->stateCount, startI + runs->end);
}

std::optional<float> TFinderPatternFinder::verifyRow(int startJ, int centerI, int maxCount,
                                                     int originalStateCountTotal) const {
    const auto runs = crossCheckRuns(startJ, centerI, 1, 0, maxCount);
    if (!runs) return std::nullopt;
    // The row was scanned already, so its extent must agree closely.
    const int stateCountTotal = totalOf(runs->stateCount);
    if (5 * std::abs(stateCountTotal - originalStateCountTotal) >= originalStateCountTotal) return std::nullopt;
    if (!isFinderRatio(runs->stateCount)) return std::nullopt;
    return middleFromRunEnd(runs->stateCount, startJ + runs->end);
}

bool TFinderPatternFinder::verifyDiagonal(int startI, int centerJ, int maxCount, int originalStateCountTotal) const {
    // Up-left to down-right through the centre.
    const auto runs = crossCheckRuns(centerJ, startI, 1, 1, maxCount);
    if (!runs) return false;
    const int stateCountTotal = totalOf(runs->stateCount);
    return std::abs(stateCountTotal - originalStateCountTotal) < 2 * originalStateCountTotal &&
           isFinderRatio(runs->stateCount);
}

int TFinderPatternFinder::rowSkipEstimate() {
    if (FPossibleCenters.size() <= 1) return 0;
    const TFinderPattern* firstConfirmedCenter = nullptr;
    for (const TFinderPattern& center : FPossibleCenters) {
        if (center.count() < CENTER_QUORUM) continue;
        if (firstConfirmedCenter == nullptr) {
            firstConfirmedCenter = &center;
            continue;
        }
        // Two patterns are confirmed: the third one lies at least about this far below the first two
        // (they are top-left and top-right, or the row reached the bottom-left already).
        FHasSkipped = true;
        const float skip =
            std::abs(firstConfirmedCenter->x() - center.x()) - std::abs(firstConfirmedCenter->y() - center.y());
        return floorToInt(skip) / 2;
    }
    return 0;
}

bool TFinderPatternFinder::confirmedCentersAgree() const {
    int confirmedCount = 0;
    float totalModuleSize = 0.0f;
    for (const TFinderPattern& pattern : FPossibleCenters) {
        if (pattern.count() >= CENTER_QUORUM) {
            ++confirmedCount;
            totalModuleSize += pattern.estimatedModuleSize();
        }
    }
    if (confirmedCount < 3) return false;
    // Stop when the module sizes agree within 5 % overall.
    const float average = totalModuleSize / static_cast<float>(FPossibleCenters.size());
    float totalDeviation = 0.0f;
    for (const TFinderPattern& pattern : FPossibleCenters)
        totalDeviation += std::abs(pattern.estimatedModuleSize() - average);
    return totalDeviation <= 0.05f * totalModuleSize;
}

std::optional<std::array<TFinderPattern, 3>> TFinderPatternFinder::chooseBestThree() {
    const size_t startSize = FPossibleCenters.size();
    if (startSize < 3) return std::nullopt;

    if (startSize > 3) {
        // Drop the patterns whose module size is far from the others'.
        float totalModuleSize = 0.0f;
        float square = 0.0f;
        for (const TFinderPattern& center : FPossibleCenters) {
            const float size = center.estimatedModuleSize();
            totalModuleSize += size;
            square += size * size;
        }
        const float count = static_cast<float>(startSize);
        const float average = totalModuleSize / count;
        // Rounding can make the variance of (nearly) equal sizes slightly negative: that is a zero spread.
        const float variance = std::max(0.0f, square / count - average * average);
        const float stdDev = std::sqrt(variance);

        std::sort(FPossibleCenters.begin(), FPossibleCenters.end(),
                  [average](const TFinderPattern& left, const TFinderPattern& right) {
                      // Furthest from the average first.
                      return std::abs(left.estimatedModuleSize() - average) >
                             std::abs(right.estimatedModuleSize() - average);
                  });

        const float limit = std::max(0.2f * average, stdDev);
        for (size_t i = 0; i < FPossibleCenters.size() && FPossibleCenters.size() > 3;) {
            if (std::abs(FPossibleCenters[i].estimatedModuleSize() - average) > limit)
                FPossibleCenters.erase(FPossibleCenters.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }

    if (FPossibleCenters.size() > 3) {
        // Prefer the most often seen patterns, then those closest to the average size.
        float totalModuleSize = 0.0f;
        for (const TFinderPattern& center : FPossibleCenters) totalModuleSize += center.estimatedModuleSize();
        const float average = totalModuleSize / static_cast<float>(FPossibleCenters.size());
        std::sort(FPossibleCenters.begin(), FPossibleCenters.end(),
                  [average](const TFinderPattern& left, const TFinderPattern& right) {
                      if (left.count() != right.count()) return left.count() > right.count();
                      return std::abs(left.estimatedModuleSize() - average) <
                             std::abs(right.estimatedModuleSize() - average);
                  });
    }

    return std::array<TFinderPattern, 3>{FPossibleCenters[0], FPossibleCenters[1], FPossibleCenters[2]};
}

std::optional<std::array<TFinderPattern, 3>> TFinderPatternFinder::symbolLikeThree() const {
    std::vector<const TFinderPattern*> pool;
    for (const TFinderPattern& pattern : FPossibleCenters) pool.push_back(&pattern);
    if (pool.size() < 3) return std::nullopt;
    std::stable_sort(pool.begin(), pool.end(),
                     [](const TFinderPattern* a, const TFinderPattern* b) { return a->count() > b->count(); });
    if (pool.size() > MAX_GEOMETRY_CANDIDATES) pool.resize(MAX_GEOMETRY_CANDIDATES);

    // Within a symbol the finder centres are 14 (version 1) to 170 (version 40) modules apart; a
    // slanted view makes the angle between them up to some 20 degrees off square and one side
    // shorter than the other.
    constexpr float MIN_SIDE_MODULES = 10.0f, MAX_SIDE_MODULES = 190.0f, MAX_COSINE = 0.34f, MIN_SIDE_RATIO = 0.6f;
    constexpr float MAX_SIZE_RATIO = 1.4f;
    const auto squaredDistance = [](const TFinderPattern* a, const TFinderPattern* b) {
        const float dx = a->x() - b->x(), dy = a->y() - b->y();
        return dx * dx + dy * dy;
    };
    std::optional<std::array<TFinderPattern, 3>> best;
    float bestScore = 0;
    for (size_t i = 0; i < pool.size(); ++i)
        for (size_t j = i + 1; j < pool.size(); ++j)
            for (size_t k = j + 1; k < pool.size(); ++k) {
                const std::array<const TFinderPattern*, 3> three{pool[i], pool[j], pool[k]};
                const std::array<float, 3> sizes{three[0]->estimatedModuleSize(), three[1]->estimatedModuleSize(),
                                                 three[2]->estimatedModuleSize()};
                const auto [smallest, largest] = std::minmax({sizes[0], sizes[1], sizes[2]});
                if (!(smallest > 0) || !(largest <= MAX_SIZE_RATIO * smallest)) continue;
                const float module = (sizes[0] + sizes[1] + sizes[2]) / 3.0f;
                // The two shorter sides meet at the top-left pattern.
                std::array<float, 3> sides{squaredDistance(three[0], three[1]), squaredDistance(three[0], three[2]),
                                           squaredDistance(three[1], three[2])};
                std::sort(sides.begin(), sides.end());
                const float shortSide = std::sqrt(sides[0]), longSide = std::sqrt(sides[1]);
                if (!(shortSide >= MIN_SIDE_MODULES * module) || !(longSide <= MAX_SIDE_MODULES * module)) continue;
                const float cosine = (sides[0] + sides[1] - sides[2]) / (2.0f * shortSide * longSide);
                const float ratio = shortSide / longSide;
                if (!(std::abs(cosine) <= MAX_COSINE) || !(ratio >= MIN_SIDE_RATIO)) continue;
                const float score = std::abs(cosine) + (1.0f - ratio) + (largest - smallest) / largest;
                if (best && !(score < bestScore)) continue;
                best = std::array<TFinderPattern, 3>{*three[0], *three[1], *three[2]};
                bestScore = score;
            }
    return best;
}

} // namespace barcode::qrcode
