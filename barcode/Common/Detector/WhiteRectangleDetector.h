#pragma once
// Finds a dark, roughly rectangular object in a black-and-white picture: a small box around a
// centre grows side by side until every side runs over white pixels only, then the black pixel
// nearest to each corner of the box is taken as a corner of the object.

#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode {

class TWhiteRectangleDetector {
public:
    static constexpr int INIT_SIZE = 10;
    static constexpr int CORR = 1;

    // A detector with a box of INIT_SIZE around the picture's centre; nothing when the picture
    // is absent or the box does not fit into it.
    static std::optional<TWhiteRectangleDetector> create(const TBitMatrix* image);
    static std::optional<TWhiteRectangleDetector> create(const TBitMatrix* image, int initSize, int x, int y);

    // Four points (derived from the top-left, bottom-left, top-right and bottom-right corners,
    // each moved one pixel diagonally), or an empty array when no rectangle is found.
    std::vector<TResultPoint> detect() const;

private:
    TWhiteRectangleDetector(const TBitMatrix& image, int initSize, int x, int y);

    bool borderHasBlackPoint(int a, int b, int fixed, bool horizontal) const;
    std::optional<TResultPoint> firstBlackPointOnSegment(float aX, float aY, float bX, float bY) const;
    // The smallest a + b of a black pixel (x + dx * a, y + dy * b) with a and b from 0 to `limit`;
    // 2 * limit + 1 when there is none.
    int cornerDistance(int x, int y, int dx, int dy, int limit) const;
    std::vector<TResultPoint> centerCorners(const TResultPoint& y, const TResultPoint& z, const TResultPoint& x,
                                            const TResultPoint& t) const;

    int FDownInit;
    int FHeight;
    const TBitMatrix* FImage;
    int FLeftInit;
    int FRightInit;
    int FUpInit;
    int FWidth;
};

} // namespace barcode
