/*
 * Finds the four corners of a symbol, works out which corner is which, and samples the modules
 * between them. The number of colour changes along a line drives nearly every decision: the two
 * quietest sides give the solid edges, their shared corner gives the bottom left, and the changes
 * along the other two sides give the dimensions. The top-right corner is then moved outward by
 * about one module, the dimensions are counted again from there, and the grid is sampled. Nothing
 * but the image pointer, the rectangle detector and the comparator is kept between calls.
 */
#include "barcode/Datamatrix/Internal/Detector.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "barcode/Common/Detector/MathUtils.h"
#include "barcode/Model/DefaultGridSampler.h"

namespace barcode::datamatrix {

// Only a pointer to the image is kept, so the image must outlive the detector. The rectangle
// detector may be absent, in which case detect() gives nothing.
TDataMatrixDetector::TDataMatrixDetector(const TBitMatrix& image)
    : FImage(&image), FRectangleDetector(TWhiteRectangleDetector::create(&image)) {}

int TDataMatrixDetector::distance(const TResultPoint& a, const TResultPoint& b) {
    return TMathUtils::roundToInt(TResultPointHelpers::distance(a, b));
}

// Width and height themselves are outside. A NaN coordinate fails the comparisons and so counts as
// outside too.
bool TDataMatrixDetector::isValid(const TResultPoint& p) const {
    return p.x() >= 0 && p.x() < static_cast<float>(FImage->width()) && p.y() > 0 &&
           p.y() < static_cast<float>(FImage->height());
}

int TDataMatrixDetector::transitionsBetween(const TResultPoint& from, const TResultPoint& to) const {
    // A Bresenham walk that always advances along the longer axis.
    int64_t fromX = TMathUtils::saturatingTrunc(from.x());
    int64_t fromY = TMathUtils::saturatingTrunc(from.y());
    int64_t toX = TMathUtils::saturatingTrunc(to.x());
    int64_t toY = TMathUtils::saturatingTrunc(to.y());
    // For a steep line x and y trade places, so that the loop below can step along x in both
    // cases; pixel() trades them back before reading the image.
    const bool steep = std::llabs(toY - fromY) > std::llabs(toX - fromX);
    if (steep) {
        std::swap(fromX, fromY);
        std::swap(toX, toY);
    }
    const int64_t dx = std::llabs(toX - fromX);
    const int64_t dy = std::llabs(toY - fromY);
    // Arithmetic shift on purpose: the floor of -dx / 2.
    int64_t error = (-dx) >> 1;
    // For an odd dx of 5 the shift above gives -3, where a division would give -2. That start
    // value decides at which x the line changes row, and so which pixels are read.
    const int64_t ystep = fromY < toY ? 1 : -1;
    const int64_t xstep = fromX < toX ? 1 : -1;
    auto pixel = [&](int64_t x, int64_t y) {
        // Coordinates stay near the picture; anything outside reads as white.
        const auto px = static_cast<int>(std::clamp<int64_t>(steep ? y : x, -1, INT32_MAX));
        const auto py = static_cast<int>(std::clamp<int64_t>(steep ? x : y, -1, INT32_MAX));
        return FImage->getBit(px, py);
    };
    int transitions = 0;
    // Starting from the colour of the first pixel means that the first pass of the loop never
    // counts a change.
    bool inBlack = pixel(fromX, fromY);
    // From (0,0) to (4,2), dx is 4, dy is 2 and error starts at -2. It reaches 0 after x = 0 and 2
    // after x = 1, so y becomes 1 and error drops back to -2; y becomes 2 after x = 3. Equal end
    // points skip the loop and give 0.
    for (int64_t x = fromX, y = fromY; x != toX; x += xstep) {
        const bool isBlack = pixel(x, y);
        if (isBlack != inBlack) {
            ++transitions;
            inBlack = isBlack;
        }
        error += dy;
        if (error > 0) {
            if (y == toY) break;
            y += ystep;
            error -= dx;
        }
    }
    return transitions;
}

// The sort is not stable. Four sides with equal counts, numbered 0 1 2 3, come out as 2 3 0 1, so
// swapping in another sort can change which sides detect() takes as solid. Needs lo <= hi.
void TDataMatrixDetector::sortSides(std::array<TResultPointsAndTransitions, 4>& sides, int lo, int hi) const {
    // Quicksort with the middle element as pivot, partitioning from both ends; the order it
    // leaves equal counts in decides which sides count as the solid edges.
    int i = lo;
    do {
        i = lo;
        int j = hi;
        const int middle = lo + (hi - lo) / 2;
        // Copied by value, because the swaps below can move the pivot element to another slot.
        const TResultPointsAndTransitions pivot = sides[static_cast<size_t>(middle)];
        do {
            while (FTransCompare.compare(sides[static_cast<size_t>(i)], pivot) < 0) ++i;
            while (FTransCompare.compare(sides[static_cast<size_t>(j)], pivot) > 0) --j;
            if (i <= j) {
                std::swap(sides[static_cast<size_t>(i)], sides[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // The left part is sorted by recursion, the right part by another round of the outer loop
        // with lo moved up to i.
        if (lo < j) sortSides(sides, lo, j);
        lo = i;
    } while (i < hi);
}

std::optional<TDetectorResult> TDataMatrixDetector::detect() const {
    if (!FRectangleDetector) return std::nullopt;
    const std::vector<TResultPoint> corners = FRectangleDetector->detect();
    if (corners.size() != 4) return std::nullopt;
    const TResultPoint& pointA = corners[0];
    const TResultPoint& pointB = corners[1];
    const TResultPoint& pointC = corners[2];
    const TResultPoint& pointD = corners[3];

    // The two sides with the fewest colour changes are the solid edges of the finder pattern.
    std::array<TResultPointsAndTransitions, 4> sides = {{{0, 1, transitionsBetween(pointA, pointB)},
                                                         {0, 2, transitionsBetween(pointA, pointC)},
                                                         {1, 3, transitionsBetween(pointB, pointD)},
                                                         {2, 3, transitionsBetween(pointC, pointD)}}};
    sortSides(sides, 0, 3);

    // Count how often each corner ends one of the two solid edges, in first-seen order.
    std::vector<std::pair<int, int>> pointCount; // corner index, count
    auto increment = [&](int key) {
        for (auto& [point, count] : pointCount) {
            if (point == key) {
                ++count;
                return;
            }
        }
        pointCount.emplace_back(key, 1);
    };
    // Sides that meet give three entries: 0-1 and 0-2 leave corner 0 with count 2 and corners 1
    // and 2 with count 1. Opposite sides, such as 0-1 and 2-3, give four entries with count 1, so
    // bottomLeft stays -1 and the detection ends with nothing.
    increment(sides[0].From);
    increment(sides[0].To_);
    increment(sides[1].From);
    increment(sides[1].To_);

    int maybeTopLeft = -1, bottomLeft = -1, maybeBottomRight = -1;
    for (const auto& [point, count] : pointCount) {
        if (count == 2) {
            bottomLeft = point; // on both solid edges
        } else if (maybeTopLeft < 0) {
            maybeTopLeft = point;
        } else {
            maybeBottomRight = point;
        }
    }
    if (maybeTopLeft < 0 || bottomLeft < 0 || maybeBottomRight < 0) return std::nullopt;

    std::array<TResultPoint, 3> corners3 = {corners[static_cast<size_t>(maybeTopLeft)],
                                            corners[static_cast<size_t>(bottomLeft)],
                                            corners[static_cast<size_t>(maybeBottomRight)]};
    // Until here the two outer ends are told apart only by first-seen order. From here on the
    // roles are read from the positions in the reordered array.
    TResultPointHelpers::orderBestPatterns(std::span<TResultPoint>(corners3));
    const TResultPoint bottomRight = corners3[0];
    const TResultPoint bottomLeftPoint = corners3[1];
    const TResultPoint topLeft = corners3[2];

    // The corner on neither solid edge is the top-right one.
    int topRightIndex = 0;
    // Three different corners were counted to get this far, so exactly one index is left to find.
    for (int i = 0; i < 4; ++i) {
        const bool counted = std::any_of(pointCount.begin(), pointCount.end(),
                                         [i](const std::pair<int, int>& entry) { return entry.first == i; });
        if (!counted) {
            topRightIndex = i;
            break;
        }
    }
    const TResultPoint topRight = corners[static_cast<size_t>(topRightIndex)];

    // The timing edges alternate module by module, so their transitions give the dimensions.
    int dimensionTop = transitionsBetween(topLeft, topRight);
    int dimensionRight = transitionsBetween(bottomRight, topRight);
    // The count is rounded up to even and two are added: 17 becomes 18, then 20. The result is at
    // least 2, which the divisions in topRightCandidates rely on.
    if ((dimensionTop & 1) == 1) ++dimensionTop;
    dimensionTop += 2;
    if ((dimensionRight & 1) == 1) ++dimensionRight;
    dimensionRight += 2;

    std::optional<TBitMatrix> bits;
    TResultPoint correctedTopRight;
    // One side must be at least 7/4 of the other: 32 by 8 gives 128 >= 56 and is rectangular,
    // while 20 by 18 gives 80 < 126 and 72 < 140 and is square. ECC 200 rectangles are more than
    // twice as long as they are wide, so the limit leaves room for miscounts.
    if (4LL * dimensionTop >= 7LL * dimensionRight || 4LL * dimensionRight >= 7LL * dimensionTop) {
        // Rectangular symbol.
        correctedTopRight =
            correctTopRightRectangular(bottomLeftPoint, bottomRight, topLeft, topRight, dimensionTop, dimensionRight)
                .value_or(topRight);
        // The first estimates are replaced by counts to the corrected corner. Here they are only
        // rounded up to even, without the two added before: 17 and 18 both give 18.
        dimensionTop = transitionsBetween(topLeft, correctedTopRight);
        dimensionRight = transitionsBetween(bottomRight, correctedTopRight);
        if ((dimensionTop & 1) == 1) ++dimensionTop;
        if ((dimensionRight & 1) == 1) ++dimensionRight;
        bits = sampleGrid(topLeft, bottomLeftPoint, bottomRight, correctedTopRight, dimensionTop, dimensionRight);
    } else {
        // Square symbol.
        const int dimension = std::min(dimensionRight, dimensionTop);
        correctedTopRight =
            correctTopRight(bottomLeftPoint, bottomRight, topLeft, topRight, dimension).value_or(topRight);
        // The larger count wins, then one is added and the sum is rounded up to even: 17 gives 18,
        // and 18 gives 19, then 20. Both sides use this one value, so the sampled grid is square.
        int dimensionCorrected = std::max(transitionsBetween(topLeft, correctedTopRight),
                                          transitionsBetween(bottomRight, correctedTopRight));
        ++dimensionCorrected;
        if ((dimensionCorrected & 1) == 1) ++dimensionCorrected;
        bits = sampleGrid(topLeft, bottomLeftPoint, bottomRight, correctedTopRight, dimensionCorrected,
                          dimensionCorrected);
    }
    if (!bits) return std::nullopt;
    return TDetectorResult{std::move(*bits), {topLeft, bottomLeftPoint, bottomRight, correctedTopRight}};
}

// The top-right module of an ECC 200 symbol is white, so a corner found from the black modules can
// fall short of it. With a bottom edge of 100 pixels and dimensionTop 20, a module is 5 pixels,
// and a top edge from (10,10) to (110,10) gives c1 = (115,10).
std::optional<std::pair<TResultPoint, TResultPoint>>
TDataMatrixDetector::topRightCandidates(const TResultPoint& bottomLeft, const TResultPoint& bottomRight,
                                        const TResultPoint& topLeft, const TResultPoint& topRight, int dimensionTop,
                                        int dimensionRight) const {
    // The dimensions are at least 2, and the norms are checked, so none of the divisions is by zero.
    // c1: the top-right corner pushed outward along the top edge by one module of the bottom edge.
    float corr = static_cast<float>(distance(bottomLeft, bottomRight)) / static_cast<float>(dimensionTop);
    int norm = distance(topLeft, topRight);
    // The distance is rounded to whole pixels, so corners that are very close together also count
    // as an edge of length zero.
    if (norm == 0) return std::nullopt;
    float cos = (topRight.x() - topLeft.x()) / static_cast<float>(norm);
    float sin = (topRight.y() - topLeft.y()) / static_cast<float>(norm);
    const TResultPoint c1(topRight.x() + corr * cos, topRight.y() + corr * sin);

    // c2: pushed outward along the right edge by one module of the left edge.
    corr = static_cast<float>(distance(bottomLeft, topLeft)) / static_cast<float>(dimensionRight);
    norm = distance(bottomRight, topRight);
    if (norm == 0) return std::nullopt;
    cos = (topRight.x() - bottomRight.x()) / static_cast<float>(norm);
    sin = (topRight.y() - bottomRight.y()) / static_cast<float>(norm);
    const TResultPoint c2(topRight.x() + corr * cos, topRight.y() + corr * sin);
    return std::pair{c1, c2};
}

std::optional<TResultPoint> TDataMatrixDetector::correctTopRight(const TResultPoint& bottomLeft,
                                                                 const TResultPoint& bottomRight,
                                                                 const TResultPoint& topLeft,
                                                                 const TResultPoint& topRight, int dimension) const {
    const auto candidates = topRightCandidates(bottomLeft, bottomRight, topLeft, topRight, dimension, dimension);
    if (!candidates) return std::nullopt;
    const auto& [c1, c2] = *candidates;
    if (!isValid(c1)) {
        if (isValid(c2)) return c2;
        return std::nullopt;
    }
    if (!isValid(c2)) return c1;
    // In a square symbol both timing edges should show the same number of changes, so the
    // candidate with the smaller difference wins. Counts of 18 and 15 for c1 give 3, 17 and 17 for
    // c2 give 0, and c2 is taken. A tie keeps c1.
    const int l1 = std::abs(transitionsBetween(topLeft, c1) - transitionsBetween(bottomRight, c1));
    const int l2 = std::abs(transitionsBetween(topLeft, c2) - transitionsBetween(bottomRight, c2));
    return l2 < l1 ? c2 : c1;
}

std::optional<TResultPoint>
TDataMatrixDetector::correctTopRightRectangular(const TResultPoint& bottomLeft, const TResultPoint& bottomRight,
                                                const TResultPoint& topLeft, const TResultPoint& topRight,
                                                int dimensionTop, int dimensionRight) const {
    const auto candidates =
        topRightCandidates(bottomLeft, bottomRight, topLeft, topRight, dimensionTop, dimensionRight);
    if (!candidates) return std::nullopt;
    const auto& [c1, c2] = *candidates;
    if (!isValid(c1)) {
        if (isValid(c2)) return c2;
        return std::nullopt;
    }
    if (!isValid(c2)) return c1;
    // The edges of a rectangle differ in length, so each count is compared with its own estimated
    // dimension instead of with the other count. For 32 by 8, counts of 31 and 7 score 2 and beat
    // 29 and 7, which score 4. A tie keeps c1.
    const int l1 = std::abs(dimensionTop - transitionsBetween(topLeft, c1)) +
                   std::abs(dimensionRight - transitionsBetween(bottomRight, c1));
    const int l2 = std::abs(dimensionTop - transitionsBetween(topLeft, c2)) +
                   std::abs(dimensionRight - transitionsBetween(bottomRight, c2));
    return l2 < l1 ? c2 : c1;
}

std::optional<TBitMatrix> TDataMatrixDetector::sampleGrid(const TResultPoint& topLeft, const TResultPoint& bottomLeft,
                                                          const TResultPoint& bottomRight, const TResultPoint& topRight,
                                                          int dimensionX, int dimensionY) const {
    // The corner points are mapped to the centres of the corner modules, so with 20 modules a side
    // runs from 0.5 to 19.5. Grid points and image points must be passed in the same order, top
    // left, top right, bottom right, bottom left, or the samples come out turned or mirrored.
    const float dimX = static_cast<float>(dimensionX), dimY = static_cast<float>(dimensionY);
    return TDefaultGridSampler::sampleGrid(*FImage, dimensionX, dimensionY, 0.5f, 0.5f, dimX - 0.5f, 0.5f, dimX - 0.5f,
                                           dimY - 0.5f, 0.5f, dimY - 0.5f, topLeft.x(), topLeft.y(), topRight.x(),
                                           topRight.y(), bottomRight.x(), bottomRight.y(), bottomLeft.x(),
                                           bottomLeft.y());
}

} // namespace barcode::datamatrix
