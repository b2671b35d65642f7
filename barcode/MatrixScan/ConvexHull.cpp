// The convex hull by the monotone chain: the lower and the upper chain of the sorted points.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "barcode/MatrixScan/ConvexHull.h"

namespace barcode::matrixscan {

std::vector<TResultPoint> convexHull(std::vector<TResultPoint> points) {
    std::sort(points.begin(), points.end(), [](const TResultPoint& a, const TResultPoint& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const TResultPoint& a, const TResultPoint& b) { return a.x() == b.x() && a.y() == b.y(); }),
        points.end());
    if (points.size() < 3) return points;
    // Row ends lie on pixel centres: the cross products are exact in double.
    const auto cross = [](const TResultPoint& o, const TResultPoint& a, const TResultPoint& b) {
        return (double{a.x()} - o.x()) * (double{b.y()} - o.y()) - (double{a.y()} - o.y()) * (double{b.x()} - o.x());
    };
    std::vector<TResultPoint> hull;
    hull.reserve(points.size() + 1);
    for (int pass = 0; pass < 2; ++pass) {
        const size_t floor = hull.size();
        for (const TResultPoint& p : points) {
            while (hull.size() >= floor + 2 && cross(hull[hull.size() - 2], hull.back(), p) < 0) hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back(); // the next chain starts with it
        std::reverse(points.begin(), points.end());
    }
    return hull;
}

} // namespace barcode::matrixscan
