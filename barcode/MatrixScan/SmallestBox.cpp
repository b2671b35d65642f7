// The smallest box around a shape: the shape's extent along the axes turned by every whole degree
// of a quarter turn, measured over the corners of its convex hull.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "barcode/MatrixScan/ConvexHull.h"
#include "barcode/MatrixScan/SmallestBox.h"

namespace barcode::matrixscan {

std::optional<TBox> smallestBox(const TIsolated& isolated) {
    if (isolated.pixels < 16) return std::nullopt;
    // The turns tried below stay within a quarter turn, where both coordinates of a point change
    // monotonically along a row; so the row ends give the same extremes as the whole shape, and
    // so do the corners of their convex hull (points on its edges kept), which are far fewer.
    const std::vector<TResultPoint> shape = convexHull(isolated.rowEnds);
    constexpr float PI = 3.14159265358979f;
    // The shape's extent along the axes turned by `angle`.
    struct TExtent {
        float minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f;
    };
    const auto extentAt = [&shape](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        TExtent extent;
        for (const TResultPoint& p : shape) {
            const float u = p.x() * c + p.y() * s, v = -p.x() * s + p.y() * c;
            extent.minU = std::min(extent.minU, u);
            extent.maxU = std::max(extent.maxU, u);
            extent.minV = std::min(extent.minV, v);
            extent.maxV = std::max(extent.maxV, v);
        }
        return extent;
    };
    float bestArea = -1, bestAngle = 0;
    for (int degrees = 0; degrees < 90; ++degrees) {
        const float angle = static_cast<float>(degrees) * PI / 180;
        const TExtent extent = extentAt(angle);
        const float area = (extent.maxU - extent.minU + 1) * (extent.maxV - extent.minV + 1);
        if (bestArea < 0 || area < bestArea) {
            bestArea = area;
            bestAngle = angle;
        }
    }
    const float c = std::cos(bestAngle), s = std::sin(bestAngle);
    auto [minU, maxU, minV, maxV] = extentAt(bestAngle);
    // Pixel centres lie half a pixel inside the outline.
    minU -= 0.5f;
    minV -= 0.5f;
    maxU += 0.5f;
    maxV += 0.5f;
    const float sideU = maxU - minU, sideV = maxV - minV;
    if (sideU < 8 || sideV < 8) return std::nullopt;
    const auto corner = [&](float u, float v) { return TResultPoint(u * c - v * s, u * s + v * c); };
    return TBox{{corner(minU, minV), corner(maxU, minV), corner(maxU, maxV), corner(minU, maxV)}, sideU, sideV};
}

} // namespace barcode::matrixscan
