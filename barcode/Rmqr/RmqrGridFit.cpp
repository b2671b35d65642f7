// The least-squares fit of the grid-to-picture perspective of an rMQR symbol, on normalised
// coordinates.

#include "barcode/Rmqr/RmqrGridFit.h"

#include <array>
#include <cmath>
#include <utility>

namespace barcode::rmqr {

std::optional<TPerspectiveTransform> fitTransform(const std::vector<TMatch>& matches, float gridScale) {
    if (matches.size() < 4) return std::nullopt;
    double cx = 0;
    double cy = 0;
    for (const TMatch& m : matches) {
        cx += m.image.x;
        cy += m.image.y;
    }
    cx /= static_cast<double>(matches.size());
    cy /= static_cast<double>(matches.size());
    double spread = 0;
    for (const TMatch& m : matches) spread += std::abs(m.image.x - cx) + std::abs(m.image.y - cy);
    spread /= static_cast<double>(matches.size());
    if (!(spread > 1e-3)) return std::nullopt;
    const double gs = gridScale;

    // Normal equations of x' (h0 X + h1 Y + h2 - h6 X x' - h7 Y x') and y' (h3 X + h4 Y + h5 - ...).
    std::array<std::array<double, 9>, 8> a{};
    auto add = [&](const std::array<double, 8>& row, double rhs) {
        for (size_t i = 0; i < 8; ++i) {
            for (size_t j = 0; j < 8; ++j) a[i][j] += row[i] * row[j];
            a[i][8] += row[i] * rhs;
        }
    };
    for (const TMatch& m : matches) {
        const double gx = m.grid.x / gs;
        const double gy = m.grid.y / gs;
        const double ix = (m.image.x - cx) / spread;
        const double iy = (m.image.y - cy) / spread;
        add({gx, gy, 1, 0, 0, 0, -gx * ix, -gy * ix}, ix);
        add({0, 0, 0, gx, gy, 1, -gx * iy, -gy * iy}, iy);
    }
    // Gaussian elimination with partial pivoting.
    for (size_t col = 0; col < 8; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < 8; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
        if (!(std::abs(a[pivot][col]) > 1e-12)) return std::nullopt;
        std::swap(a[col], a[pivot]);
        for (size_t r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = a[r][col] / a[col][col];
            for (size_t k = col; k < 9; ++k) a[r][k] -= f * a[col][k];
        }
    }
    std::array<double, 8> h{};
    for (size_t i = 0; i < 8; ++i) h[i] = a[i][8] / a[i][i];
    // Undo the normalisation: picture = spread * normalised + centre, grid = gs * normalised.
    const double g1 = 1.0 / gs;
    const double h0 = h[0] * g1, h1 = h[1] * g1, h3 = h[3] * g1, h4 = h[4] * g1, h6 = h[6] * g1, h7 = h[7] * g1;
    const auto f = [](double v) { return static_cast<float>(v); };
    // Coefficients far outside any picture's scale stand for a degenerate fit (and would not fit
    // in a float).
    for (const double v : {h0, h1, h[2], h3, h4, h[5], h6, h7})
        if (!(std::abs(v) < 1e6)) return std::nullopt;
    // x' = spread * (h0 X + h1 Y + h2) / d + cx, with d = h6 X + h7 Y + 1.
    return TPerspectiveTransform(f(spread * h0 + cx * h6), f(spread * h1 + cx * h7), f(spread * h[2] + cx),
                                 f(spread * h3 + cy * h6), f(spread * h4 + cy * h7), f(spread * h[5] + cy), f(h6),
                                 f(h7), 1.0f);
}

} // namespace barcode::rmqr
