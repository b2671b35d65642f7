#include "barcode/Model/DefaultGridSampler.h"

#include <cmath>
#include <vector>

#include "barcode/Common/Detector/MathUtils.h"

namespace barcode {

namespace {

// floor() of a finite float as an integer; values beyond the 32-bit range saturate, far outside any image.
inline int floorToInt(float v) { return TMathUtils::saturatingFloor(v); }

} // namespace

std::optional<TBitMatrix> TDefaultGridSampler::sampleGrid(const TBitMatrix& image, int dimensionX, int dimensionY,
                                                          const TPerspectiveTransform& transform) {
    if (dimensionX <= 0 || dimensionY <= 0) return std::nullopt;
    TBitMatrix bits(dimensionX, dimensionY);
    std::vector<float> points(2 * static_cast<size_t>(dimensionX));
    for (int y = 0; y < dimensionY; ++y) {
        // The centres of the row's modules.
        const float yValue = static_cast<float>(y) + 0.5f;
        for (size_t x = 0; 2 * x < points.size(); ++x) {
            points[2 * x] = static_cast<float>(x) + 0.5f;
            points[2 * x + 1] = yValue;
        }
        transform.transformPoints(points);
        if (!nudgeBorderPoints(image, points)) return std::nullopt;
        for (size_t k = 0; k < points.size(); k += 2)
            if (image.getBit(floorToInt(points[k]), floorToInt(points[k + 1])))
                bits.setBit(static_cast<int>(k / 2), y, true);
    }
    return bits;
}

std::optional<TBitMatrix> TDefaultGridSampler::sampleGrid(const TBitMatrix& image, int dimensionX, int dimensionY,
                                                          float x0, float y0, float x1, float y1, float x2, float y2,
                                                          float x3, float y3, float x0p, float y0p, float x1p,
                                                          float y1p, float x2p, float y2p, float x3p, float y3p) {
    const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
        x0, y0, x1, y1, x2, y2, x3, y3, x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
    return sampleGrid(image, dimensionX, dimensionY, transform);
}

namespace {

// Examines the point at `offset`: false when it lies more than one pixel outside the image,
// otherwise moves it onto the border when it lies just outside and reports that in `nudged`.
inline bool nudgePoint(int width, int height, std::span<float> points, size_t offset, bool& nudged) {
    const int x = floorToInt(points[offset]);
    const int y = floorToInt(points[offset + 1]);
    if (x < -1 || x > width || y < -1 || y > height) return false;
    nudged = false;
    if (x == -1) {
        points[offset] = 0.0f;
        nudged = true;
    } else if (x == width) {
        points[offset] = static_cast<float>(width - 1);
        nudged = true;
    }
    if (y == -1) {
        points[offset + 1] = 0.0f;
        nudged = true;
    } else if (y == height) {
        points[offset + 1] = static_cast<float>(height - 1);
        nudged = true;
    }
    return true;
}

} // namespace

bool TDefaultGridSampler::nudgeBorderPoints(const TBitMatrix& image, std::span<float> points) {
    const int width = image.width();
    const int height = image.height();
    const size_t pairs = points.size() / 2; // a trailing odd value is not a point
    // Only the runs of points at each end of the row are examined; the first point that
    // needs no nudging ends a pass.
    bool nudged = true;
    for (size_t pair = 0; pair < pairs && nudged; ++pair)
        if (!nudgePoint(width, height, points, 2 * pair, nudged)) return false;
    nudged = true;
    for (size_t pair = pairs; pair > 0 && nudged; --pair)
        if (!nudgePoint(width, height, points, 2 * (pair - 1), nudged)) return false;
    return true;
}

} // namespace barcode
