#pragma once
// Reads a module grid out of a black-and-white picture through a perspective transform.

#include <optional>
#include <span>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ProjectiveTransform.h"

namespace barcode {

class TDefaultGridSampler {
public:
    // A dimensionX x dimensionY matrix whose module (i, j) is the pixel under the image of
    // (i + 0.5, j + 0.5); nothing when the dimensions are not positive or the grid leaves the image.
    static std::optional<TBitMatrix> sampleGrid(const TBitMatrix& image, int dimensionX, int dimensionY,
                                                const TPerspectiveTransform& transform);
    static std::optional<TBitMatrix> sampleGrid(const TBitMatrix& image, int dimensionX, int dimensionY, float x0,
                                                float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                                                float x0p, float y0p, float x1p, float y1p, float x2p, float y2p,
                                                float x3p, float y3p);

    // Moves points at most one pixel outside the image onto its border; false when a point lies further out.
    static bool nudgeBorderPoints(const TBitMatrix& image, std::span<float> points);
};

} // namespace barcode
