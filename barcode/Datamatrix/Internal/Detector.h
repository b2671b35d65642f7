#pragma once
// Locates one Data Matrix symbol in a black-and-white picture and samples its modules.

#include <array>
#include <optional>
#include <utility>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/Detector/WhiteRectangleDetector.h"
#include "barcode/Common/DetectorResult.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::datamatrix {

class TDataMatrixDetector {
public:
    // One side of the located quadrilateral and the colour changes along it. The ends are
    // indexes into the four corners of the white-rectangle detector, so that they compare by identity.
    struct TResultPointsAndTransitions {
        int From;
        int To_;
        int Transitions;
    };

    // Orders sides by ascending transition count.
    struct TResultPointsAndTransitionsComparator {
        int compare(const TResultPointsAndTransitions& o1, const TResultPointsAndTransitions& o2) const {
            return o1.Transitions - o2.Transitions;
        }
    };

    explicit TDataMatrixDetector(const TBitMatrix& image);

    // The sampled modules with the points [topLeft, bottomLeft, bottomRight, topRight], or nothing.
    std::optional<TDetectorResult> detect() const;

    // Colour changes along the line from `from` to `to`, its end pixel excluded.
    int transitionsBetween(const TResultPoint& from, const TResultPoint& to) const;

private:
    static int distance(const TResultPoint& a, const TResultPoint& b);
    bool isValid(const TResultPoint& p) const;
    // The top-right corner pushed outward along the top edge and along the right edge; nothing
    // when either edge has length zero.
    std::optional<std::pair<TResultPoint, TResultPoint>>
    topRightCandidates(const TResultPoint& bottomLeft, const TResultPoint& bottomRight, const TResultPoint& topLeft,
                       const TResultPoint& topRight, int dimensionTop, int dimensionRight) const;
    std::optional<TResultPoint> correctTopRight(const TResultPoint& bottomLeft, const TResultPoint& bottomRight,
                                                const TResultPoint& topLeft, const TResultPoint& topRight,
                                                int dimension) const;
    std::optional<TResultPoint> correctTopRightRectangular(const TResultPoint& bottomLeft,
                                                           const TResultPoint& bottomRight, const TResultPoint& topLeft,
                                                           const TResultPoint& topRight, int dimensionTop,
                                                           int dimensionRight) const;
    std::optional<TBitMatrix> sampleGrid(const TResultPoint& topLeft, const TResultPoint& bottomLeft,
                                         const TResultPoint& bottomRight, const TResultPoint& topRight, int dimensionX,
                                         int dimensionY) const;
    void sortSides(std::array<TResultPointsAndTransitions, 4>& sides, int lo, int hi) const;

    const TBitMatrix* FImage;
    std::optional<TWhiteRectangleDetector> FRectangleDetector;
    TResultPointsAndTransitionsComparator FTransCompare;
};

} // namespace barcode::datamatrix
