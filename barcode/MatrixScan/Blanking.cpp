// Blanking out a read symbol's area, and the area a QR code covers.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "barcode/MatrixScan/Blanking.h"

namespace barcode::matrixscan {

// Works out the area a QR code covers from three finder centres, and clears a quadrilateral's
// pixels from a bit matrix in place. Both functions scale corners about their mean: qrArea to get
// from finder centres to the outline, blank by the caller's factor. They share no state beyond
// TQuad, whose corners must follow one another round the outline, because blank takes neighbouring
// entries as edges.
void blank(TBitMatrix& bits, const TQuad& quad, float grow) {
    float cx = 0, cy = 0;
    for (const TResultPoint& p : quad.corners) {
        cx += p.x() / 4;
        cy += p.y() / 4;
    }
    std::array<float, 4> xs{}, ys{};
    float left = cx, right = cx, top = cy, bottom = cy;
    for (size_t i = 0; i < 4; ++i) {
        xs[i] = cx + (quad.corners[i].x() - cx) * grow;
        ys[i] = cy + (quad.corners[i].y() - cy) * grow;
        // One corner that is not finite leaves the matrix untouched, as no pixel has been cleared
        // yet.
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return;
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    const int x0 = static_cast<int>(std::clamp(left, 0.0f, static_cast<float>(bits.width() - 1)));
    const int x1 = static_cast<int>(std::clamp(right, 0.0f, static_cast<float>(bits.width() - 1)));
    const int y0 = static_cast<int>(std::clamp(top, 0.0f, static_cast<float>(bits.height() - 1)));
    const int y1 = static_cast<int>(std::clamp(bottom, 0.0f, static_cast<float>(bits.height() - 1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Inside a convex polygon: the same side of every edge.
            int positive = 0, negative = 0;
            for (size_t i = 0; i < 4; ++i) {
                const size_t j = (i + 1) % 4;
                const float cross = (xs[j] - xs[i]) * (static_cast<float>(y) - ys[i]) -
                                    (ys[j] - ys[i]) * (static_cast<float>(x) - xs[i]);
                if (cross > 0) ++positive;
                if (cross < 0) ++negative;
            }
            // Accepting either sign makes the test work for both winding directions; a pixel
            // exactly on an edge counts for neither side and is cleared too.
            if (positive == 0 || negative == 0) bits.setBit(x, y, false);
        }
}

TQuad qrArea(const std::vector<TResultPoint>& points, int dimension) {
    const TResultPoint &bl = points[0], &tl = points[1], &tr = points[2];
    const TResultPoint br(tr.x() + bl.x() - tl.x(), tr.y() + bl.y() - tl.y());
    // At dimension 21 the centres are 14 modules apart, so the quadrilateral grows by 21 / 14 =
    // 1.5; the floor of 1 avoids dividing by zero at dimension 7.
    const float inner = static_cast<float>(std::max(1, dimension - 7));
    const float grow = static_cast<float>(dimension) / inner;
    TQuad quad{{tl, tr, br, bl}};
    float cx = 0, cy = 0;
    for (const TResultPoint& p : quad.corners) {
        cx += p.x() / 4;
        cy += p.y() / 4;
    }
    for (TResultPoint& p : quad.corners) p = TResultPoint(cx + (p.x() - cx) * grow, cy + (p.y() - cy) * grow);
    return quad;
}

} // namespace barcode::matrixscan
