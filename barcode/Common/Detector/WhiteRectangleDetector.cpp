/*
 * Finds four corner points of a black shape surrounded by white, starting from a small box placed
 * within it. The create functions accept only a starting box that fits in the image; detect then
 * pushes the four sides outward until a whole pass meets no black on them. From each corner of
 * that box it searches inward along diagonals for the first black pixel, using cornerDistance to
 * skip diagonals known to be white. centerCorners finally shifts the four points by CORR. An empty
 * result means that a side ran off the image or a corner search found nothing.
 */
#include "barcode/Common/Detector/WhiteRectangleDetector.h"

#include <algorithm>

#include "barcode/Common/Detector/MathUtils.h"
#include "barcode/Common/Exceptions.h"

namespace barcode {

// Only the image's address is kept, so the image must outlive the detector. The sides lie half of
// initSize, rounded down, from the centre and are inclusive: 10 around x = 50 covers columns 45 to
// 55.
TWhiteRectangleDetector::TWhiteRectangleDetector(const TBitMatrix& image, int initSize, int x, int y)
    : FHeight(image.height()), FImage(&image), FWidth(image.width()) {
    const int half = initSize / 2;
    FLeftInit = x - half;
    FRightInit = x + half;
    FUpInit = y - half;
    FDownInit = y + half;
}

std::optional<TWhiteRectangleDetector> TWhiteRectangleDetector::create(const TBitMatrix* image) {
    if (image == nullptr) return std::nullopt;
    return create(image, INIT_SIZE, image->width() / 2, image->height() / 2);
}

std::optional<TWhiteRectangleDetector> TWhiteRectangleDetector::create(const TBitMatrix* image, int initSize, int x,
                                                                       int y) {
    if (image == nullptr) return std::nullopt;
    TWhiteRectangleDetector detector(*image, initSize, x, y);
    // A starting box that sticks out of the image on any side is refused here, so detect begins
    // with all four sides in range.
    if (detector.FUpInit < 0 || detector.FLeftInit < 0 || detector.FDownInit >= detector.FHeight ||
        detector.FRightInit >= detector.FWidth)
        return std::nullopt;
    return detector;
}

// Tests one side of the box, both ends included: `fixed` is its row when horizontal, otherwise its
// column.
bool TWhiteRectangleDetector::borderHasBlackPoint(int a, int b, int fixed, bool horizontal) const {
    return horizontal ? FImage->anySetInRow(fixed, a, b) : FImage->anySetInColumn(fixed, a, b);
}

std::vector<TResultPoint> TWhiteRectangleDetector::detect() const {
    int left = FLeftInit, right = FRightInit, up = FUpInit, down = FDownInit;
    bool sizeExceeded = false;
    // Starts true only so that the first pass runs; each pass then clears it and grow sets it
    // again on meeting black.
    bool aBlackPointFoundOnBorder = true;
    bool atLeastOneBlackPointFoundOnBorder = false;
    bool rightSeenBlack = false, bottomSeenBlack = false, leftSeenBlack = false, topSeenBlack = false;

    // Push one side outward: over white lines until it has met black, then past the black lines
    // until the first white one.
    auto grow = [&](bool& seenBlack, int& edge, int step, auto inRange, auto hasBlack) {
        // Starting as true makes every pass test the side at least once, even after it has seen
        // black. With right at 20 and black in columns 23 to 25, the side skips 20 to 22, passes
        // 23 to 25 and rests on white column 26.
        bool notWhite = true;
        while ((notWhite || !seenBlack) && inRange(edge)) {
            notWhite = hasBlack(edge);
            if (notWhite) {
                edge += step;
                aBlackPointFoundOnBorder = true;
                seenBlack = true;
            } else if (!seenBlack) {
                edge += step;
            }
        }
        return inRange(edge);
    };

    // Moving one side lengthens its neighbours, which may then cross black they had missed, so all
    // four are tested again until a pass finds none.
    while (aBlackPointFoundOnBorder) {
        aBlackPointFoundOnBorder = false;
        if (!grow(
                rightSeenBlack, right, 1, [&](int e) { return e < FWidth; },
                [&](int e) { return borderHasBlackPoint(up, down, e, false); })) {
            // Leaving the image means no white line closed the shape on this side, so the search
            // gives up; the other three sides do the same.
            sizeExceeded = true;
            break;
        }
        if (!grow(
                bottomSeenBlack, down, 1, [&](int e) { return e < FHeight; },
                [&](int e) { return borderHasBlackPoint(left, right, e, true); })) {
            sizeExceeded = true;
            break;
        }
        if (!grow(
                leftSeenBlack, left, -1, [](int e) { return e >= 0; },
                [&](int e) { return borderHasBlackPoint(up, down, e, false); })) {
            sizeExceeded = true;
            break;
        }
        if (!grow(
                topSeenBlack, up, -1, [](int e) { return e >= 0; },
                [&](int e) { return borderHasBlackPoint(left, right, e, true); })) {
            sizeExceeded = true;
            break;
        }
        if (aBlackPointFoundOnBorder) atLeastOneBlackPointFoundOnBorder = true;
    }
    if (sizeExceeded || !atLeastOneBlackPointFoundOnBorder) return {};

    const int maxSize = right - left;
    // Walk ever longer diagonals cutting off one corner of the box; the first black pixel is
    // the one closest to that corner. The pixels of diagonal i lie a + b <= i + 1 from the corner
    // (a and b across and along, each rounded), so those before the nearest black pixel are white
    // and passed over.
    auto searchCorner = [&](int cornerX, int cornerY, int dx, int dy, auto segment) -> std::optional<TResultPoint> {
        const int nearest = cornerDistance(cornerX, cornerY, dx, dy, maxSize);
        // With nearest 5, diagonals 1 to 3 reach only pixels at most 4 away, so the walk starts at
        // 4. It never starts below 1, since diagonal 0 has no length and firstBlackPointOnSegment
        // would throw. When cornerDistance finds no black, its result is large enough that the
        // loop does not run.
        for (int i = std::max(1, nearest - 1); i < maxSize; ++i) {
            if (auto point = segment(i)) return point;
        }
        return std::nullopt;
    };
    const auto fl = [](int v) { return static_cast<float>(v); };
    // The steps 1, -1 point from the bottom-left corner into the box. Each segment runs from the
    // vertical side to the horizontal one, so when a diagonal holds several black pixels, the one
    // nearest the vertical side wins.
    const auto z = searchCorner(left, down, 1, -1, [&](int i) {
        return firstBlackPointOnSegment(fl(left), fl(down - i), fl(left + i), fl(down));
    });
    if (!z) return {};
    const auto t = searchCorner(
        left, up, 1, 1, [&](int i) { return firstBlackPointOnSegment(fl(left), fl(up + i), fl(left + i), fl(up)); });
    if (!t) return {};
    const auto x = searchCorner(right, up, -1, 1, [&](int i) {
        return firstBlackPointOnSegment(fl(right), fl(up + i), fl(right - i), fl(up));
    });
    if (!x) return {};
    const auto y = searchCorner(right, down, -1, -1, [&](int i) {
        return firstBlackPointOnSegment(fl(right), fl(down - i), fl(right - i), fl(down));
    });
    if (!y) return {};
    return centerCorners(*y, *z, *x, *t);
}

// Smallest sum of columns and rows from the corner to a black pixel, within `limit` of it on both
// axes. A pixel 3 columns in on row offset 2 counts as 5. The largest possible sum is 2 * limit,
// so one more stands for none found.
int TWhiteRectangleDetector::cornerDistance(int x, int y, int dx, int dy, int limit) const {
    int nearest = 2 * limit + 1;
    // Row b holds no pixel nearer than b.
    for (int b = 0; b <= limit && b < nearest; ++b) {
        const int row = y + dy * b;
        // From a left corner the nearest pixel of a row is its first set one, from a right corner
        // its last.
        const int black = dx > 0 ? FImage->firstSetInRow(row, x, x + limit) : FImage->lastSetInRow(row, x - limit, x);
        if (black >= 0) nearest = std::min(nearest, b + (dx > 0 ? black - x : x - black));
    }
    return nearest;
}

std::optional<TResultPoint> TWhiteRectangleDetector::firstBlackPointOnSegment(float aX, float aY, float bX,
                                                                              float bY) const {
    // The rounded length sets the number of samples, and the end point itself is not tested. From
    // (0, 3) to (3, 0) the length 4.24 gives n = 4 and steps of 0.75 and -0.75, visiting (0, 3),
    // (1, 2), (2, 2) and (2, 1).
    const int n = TMathUtils::roundToInt(TMathUtils::distance(aX, aY, bX, bY));
    // A segment of length zero would divide zero by zero.
    if (n == 0) throw EArithmeticError("Invalid floating point operation");
    const float xStep = (bX - aX) / static_cast<float>(n);
    const float yStep = (bY - aY) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const int px = TMathUtils::roundToInt(aX + static_cast<float>(i) * xStep);
        const int py = TMathUtils::roundToInt(aY + static_cast<float>(i) * yStep);
        if (FImage->getBit(px, py)) return TResultPoint(static_cast<float>(px), static_cast<float>(py));
    }
    return std::nullopt;
}

// Returns the points in the order top-left, bottom-left, top-right, bottom-right, whichever set of
// shifts applies.
std::vector<TResultPoint> TWhiteRectangleDetector::centerCorners(const TResultPoint& y, const TResultPoint& z,
                                                                 const TResultPoint& x, const TResultPoint& t) const {
    // y is bottom-right, z bottom-left, x top-right, t top-left.
    const float c = static_cast<float>(CORR);
    const int halfWidth = FWidth / 2; // the middle column, rounded down
    // Width 101 gives middle column 50: a bottom-right point at 49 takes this branch, one at 50
    // does not.
    if (y.x() < static_cast<float>(halfWidth)) {
        return {TResultPoint(t.x() - c, t.y() + c), TResultPoint(z.x() + c, z.y() + c),
                TResultPoint(x.x() - c, x.y() - c), TResultPoint(y.x() + c, y.y() - c)};
    }
    // Here left points gain c and right points lose it across, while top points gain it and bottom
    // points lose it down.
    return {TResultPoint(t.x() + c, t.y() + c), TResultPoint(z.x() + c, z.y() - c), TResultPoint(x.x() - c, x.y() + c),
            TResultPoint(y.x() - c, y.y() - c)};
}

} // namespace barcode
