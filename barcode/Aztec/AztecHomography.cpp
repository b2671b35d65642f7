// The projective map of the Aztec locator: mapping a point, inverting, turning the module
// coordinates, and the least-squares fit through point pairs.

#include <cmath>

#include "barcode/Aztec/AztecLeastSquares.h"
#include "barcode/Aztec/AztecLocator.h"

namespace barcode::aztec {

// Multiplies (u, v, 1) by the matrix and divides by w; a point whose w is practically zero lies at
// infinity and is refused. x and y may already be overwritten when the final range check returns
// false, so they count only after true.
bool THomography::map(double u, double v, double& x, double& y) const {
    const double w = h[6] * u + h[7] * v + h[8];
    if (!(std::abs(w) > 1e-12)) return false;
    x = (h[0] * u + h[1] * v + h[2]) / w;
    y = (h[3] * u + h[4] * v + h[5]) / w;
    return std::isfinite(x) && std::isfinite(y) && std::abs(x) < 1e7 && std::abs(y) < 1e7;
}

// Divides the adjugate by the determinant. c0 to c2 are the cofactors of the first row; they give
// the determinant and then serve again as the first column of the result.
std::optional<THomography> THomography::inverse() const {
    const auto& m = h;
    const double c0 = m[4] * m[8] - m[5] * m[7];
    const double c1 = m[5] * m[6] - m[3] * m[8];
    const double c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    if (!std::isfinite(det) || !(std::abs(det) > 1e-15)) return std::nullopt;
    THomography out;
    out.h = {c0 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
             c1 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
             c2 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
    for (double value : out.h)
        if (!std::isfinite(value)) return std::nullopt;
    return out;
}

// Multiplies on the right by the matrix (a b; c d), so the result sends (u, v) to where this map
// sends (a u + b v, c u + d v). The third column is copied because (0, 0) stays put.
THomography THomography::after(int a, int b, int c, int d) const {
    THomography out;
    for (size_t r = 0; r < 3; ++r) {
        out.h[r * 3] = h[r * 3] * a + h[r * 3 + 1] * c;
        out.h[r * 3 + 1] = h[r * 3] * b + h[r * 3 + 1] * d;
        out.h[r * 3 + 2] = h[r * 3 + 2];
    }
    return out;
}

std::optional<THomography> THomography::fit(std::span<const std::array<double, 4>> pairs) {
    if (pairs.size() < 4) return std::nullopt;
    // Both sides centred and scaled for a well-conditioned system.
    double mu = 0, mv = 0, mx = 0, my = 0;
    for (const auto& p : pairs) {
        mu += p[0];
        mv += p[1];
        mx += p[2];
        my += p[3];
    }
    const double n = static_cast<double>(pairs.size());
    mu /= n, mv /= n, mx /= n, my /= n;
    double su = 0, sx = 0;
    for (const auto& p : pairs) {
        su += std::hypot(p[0] - mu, p[1] - mv);
        sx += std::hypot(p[2] - mx, p[3] - my);
    }
    // Points that all coincide, on either side, have no spread to scale by.
    if (!(su > 1e-9) || !(sx > 1e-9)) return std::nullopt;
    su = n / su;
    sx = n / sx;
    TLeastSquares8 ls;
    for (const auto& p : pairs) {
        const double u = (p[0] - mu) * su;
        const double v = (p[1] - mv) * su;
        const double x = (p[2] - mx) * sx;
        const double y = (p[3] - my) * sx;
        // Each pair gives two equations, x * (g6 u + g7 v + 1) = g0 u + g1 v + g2 and its
        // counterpart for y, so four pairs just suffice for the eight unknowns.
        ls.add({u, v, 1, 0, 0, 0, -u * x, -v * x}, x);
        ls.add({0, 0, 0, u, v, 1, -u * y, -v * y}, y);
    }
    const auto g = ls.solve();
    if (!g) return std::nullopt;
    const auto& s = *g;
    const TMatrix3 fitted{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], 1};
    const TMatrix3 fromModules{su, 0, -mu * su, 0, su, -mv * su, 0, 0, 1};
    const TMatrix3 toPixels{1 / sx, 0, mx, 0, 1 / sx, my, 0, 0, 1};
    THomography out;
    out.h = multiply(toPixels, multiply(fitted, fromModules));
    for (double value : out.h)
        if (!std::isfinite(value)) return std::nullopt;
    return out;
}

} // namespace barcode::aztec
