// The pose of a MaxiCode symbol measured from rays across its rings: the centre moved to the middle
// of opposite rays, then the ellipse of the outer ring fitted by least squares.

#include "barcode/MaxiCode/MaxiCodePose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace barcode::maxicode {

namespace {

// Radius of the middle of the middle dark ring, in modules (the outer one may merge with modules).
constexpr double RING_RADIUS = 2.5;

} // namespace

std::optional<TPose> measurePose(const TBitMatrix& bits, double cx, double cy, double unit) {
    constexpr int RAYS = 24;
    const double maxDistance = unit * 12;
    std::array<double, RAYS> radius{};
    std::array<bool, RAYS> good{};
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 0; k < RAYS; ++k) {
            const double angle = 2 * std::numbers::pi * k / RAYS;
            std::array<double, 6> t{};
            good[static_cast<size_t>(k)] = false;
            if (!transitions(bits, cx, cy, std::cos(angle), std::sin(angle), maxDistance, t)) continue;
            const double r1 = (t[0] + t[1]) / 2;
            const double r2 = (t[2] + t[3]) / 2;
            if (r2 <= 0 || r1 / r2 < 0.25 || r1 / r2 > 0.55) continue;
            radius[static_cast<size_t>(k)] = r2;
            good[static_cast<size_t>(k)] = true;
        }
        if (pass == 2) break;
        // Move the centre to the middle of opposite rays.
        double sx = 0;
        double sy = 0;
        int n = 0;
        for (int k = 0; k < RAYS / 2; ++k) {
            if (!good[static_cast<size_t>(k)] || !good[idx(k + RAYS / 2)]) continue;
            const double angle = 2 * std::numbers::pi * k / RAYS;
            const double shift = (radius[static_cast<size_t>(k)] - radius[idx(k + RAYS / 2)]) / 2;
            sx += shift * std::cos(angle);
            sy += shift * std::sin(angle);
            ++n;
        }
        if (n < 6) return std::nullopt;
        cx += 2 * sx / n;
        cy += 2 * sy / n;
        if (!(cx >= 0 && cy >= 0 && cx < bits.width() && cy < bits.height())) return std::nullopt;
    }
    // Least squares A x^2 + B xy + C y^2 = 1, once more without the rays that stray.
    double m[2][2] = {};
    for (int fit = 0; fit < 2; ++fit) {
        double s[3][3] = {};
        double rhs[3] = {};
        int n = 0;
        for (int k = 0; k < RAYS; ++k) {
            if (!good[static_cast<size_t>(k)]) continue;
            const double angle = 2 * std::numbers::pi * k / RAYS;
            const double x = radius[static_cast<size_t>(k)] * std::cos(angle);
            const double y = radius[static_cast<size_t>(k)] * std::sin(angle);
            const double f[3] = {x * x, x * y, y * y};
            for (int i = 0; i < 3; ++i) {
                rhs[i] += f[i];
                for (int j = 0; j < 3; ++j) s[i][j] += f[i] * f[j];
            }
            ++n;
        }
        if (n < 10) return std::nullopt;
        const auto det3 = [](const double q[3][3]) {
            return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                   q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                   q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
        };
        const double d = det3(s);
        if (!(std::abs(d) > 1e-12)) return std::nullopt;
        double sol[3];
        for (int c = 0; c < 3; ++c) {
            double q[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) q[i][j] = j == c ? rhs[i] : s[i][j];
            sol[c] = det3(q) / d;
        }
        m[0][0] = sol[0];
        m[0][1] = m[1][0] = sol[1] / 2;
        m[1][1] = sol[2];
        if (!(m[0][0] > 0 && m[1][1] > 0 && m[0][0] * m[1][1] - m[0][1] * m[0][1] > 0)) return std::nullopt;
        if (fit == 1) break;
        for (int k = 0; k < RAYS; ++k) {
            if (!good[static_cast<size_t>(k)]) continue;
            const double angle = 2 * std::numbers::pi * k / RAYS;
            const double x = radius[static_cast<size_t>(k)] * std::cos(angle);
            const double y = radius[static_cast<size_t>(k)] * std::sin(angle);
            const double e = std::sqrt(m[0][0] * x * x + 2 * m[0][1] * x * y + m[1][1] * y * y);
            if (std::abs(e - 1) > 0.06) good[static_cast<size_t>(k)] = false;
        }
    }
    // m^(-1/2) / radius: the symmetric map from modules to pixels.
    const double tr = m[0][0] + m[1][1];
    const double det = m[0][0] * m[1][1] - m[0][1] * m[0][1];
    const double disc = std::sqrt(std::max(0.0, tr * tr / 4 - det));
    const double l1 = tr / 2 + disc;
    const double l2 = tr / 2 - disc;
    if (!(l2 > 0) || l1 / l2 > 9) return std::nullopt; // tilted beyond reading
    double vx = 1;
    double vy = 0;
    if (std::abs(m[0][1]) > 1e-12) {
        vx = l1 - m[1][1];
        vy = m[0][1];
        const double len = std::hypot(vx, vy);
        vx /= len;
        vy /= len;
    } else if (m[1][1] > m[0][0]) {
        vx = 0;
        vy = 1;
    }
    const double s1 = 1 / std::sqrt(l1) / RING_RADIUS;
    const double s2 = 1 / std::sqrt(l2) / RING_RADIUS;
    TPose pose;
    pose.cx = cx;
    pose.cy = cy;
    // V diag(s1, s2) V^T with V = [(vx, vy), (-vy, vx)].
    pose.m[0][0] = s1 * vx * vx + s2 * vy * vy;
    pose.m[0][1] = pose.m[1][0] = (s1 - s2) * vx * vy;
    pose.m[1][1] = s1 * vy * vy + s2 * vx * vx;
    if (!(s2 * 1.0 >= 0.5) || s1 > 1000) return std::nullopt;
    return pose;
}

} // namespace barcode::maxicode
