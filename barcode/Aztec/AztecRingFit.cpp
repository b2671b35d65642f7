// The perspective of an Aztec core fitted to the edges of its rings.

#include "barcode/Aztec/AztecRingFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "barcode/Aztec/AztecLeastSquares.h"
#include "barcode/Aztec/AztecPixels.h"

namespace barcode::aztec {

namespace {

constexpr double PI = std::numbers::pi;

// True when the first `rings` edges of the ray lie at evenly growing distances.
bool evenEdges(const TRay& ray, int rings) {
    if (ray.edges < rings) return false;
    // The last edge lies rings - 0.5 modules out, which gives the module size along this ray. With
    // 5 rings and a last edge at 18 pixels the unit is 4, so edges are expected at 2, 6, 10, 14
    // and 18, each within 1.6.
    const double unit = ray.edge[static_cast<size_t>(rings - 1)] / (rings - 0.5);
    for (int t = 0; t < rings; ++t)
        if (std::abs(ray.edge[static_cast<size_t>(t)] - (t + 0.5) * unit) > 0.4 * unit) return false;
    return true;
}

struct TEdgePoint {
    double x = 0; // relative to the centre, in module sizes
    double y = 0;
    int side = 0; // 0: u = d, 1: v = d, 2: u = -d, 3: v = -d
    double d = 0;
};

// One linear equation per edge point: (g0 x + g1 y + g2) / (g6 x + g7 y + 1) = d, multiplied out
// by its denominator. Sides 0 and 2 constrain u, sides 1 and 3 constrain v, with d negated on
// sides 2 and 3.
std::array<double, 8> edgeRow(const TEdgePoint& p, double& rhs) {
    const double sign = p.side < 2 ? 1 : -1;
    const double d = sign * p.d;
    rhs = d;
    if (p.side % 2 == 0) return {p.x, p.y, 1, 0, 0, 0, -d * p.x, -d * p.y};
    return {0, 0, 0, p.x, p.y, 1, -d * p.x, -d * p.y};
}

double edgeResidual(const std::array<double, 8>& g, const TEdgePoint& p) {
    const double w = g[6] * p.x + g[7] * p.y + 1;
    // A point with almost no denominator has no usable image; the huge residual makes the fit drop
    // it.
    if (!(std::abs(w) > 1e-9)) return 1e9;
    const double value = p.side % 2 == 0 ? (g[0] * p.x + g[1] * p.y + g[2]) / w : (g[3] * p.x + g[4] * p.y + g[5]) / w;
    const double target = p.side < 2 ? p.d : -p.d;
    return std::abs(value - target);
}

} // namespace

std::vector<TRay> castRays(const TBitMatrix& image, double cx, double cy, double module) {
    constexpr int RAYS = 64;
    const double step = std::clamp(module / 5.0, 0.2, 0.5);
    const double reach = module * 9.5;
    // A new colour must last about 0.3 modules to count as an edge, so small specks are passed
    // over. For a module of 4 pixels the step is 0.5 and two samples in a row are needed.
    const int persist = std::max(1, static_cast<int>(0.3 * module / step));
    const int steps = static_cast<int>(reach / step);
    std::vector<TRay> rays;
    rays.reserve(RAYS);
    for (int r = 0; r < RAYS; ++r) {
        TRay ray;
        ray.angle = 2 * PI * r / RAYS;
        ray.dx = std::cos(ray.angle);
        ray.dy = std::sin(ray.angle);
        // The walk assumes a dark centre module, so the first edge is the change to light.
        int colour = 1;
        int pending = -1;
        for (int i = 1; i <= steps && ray.edges < 6; ++i) {
            const int bit = pixelAt(image, cx + i * step * ray.dx, cy + i * step * ray.dy);
            if (bit == colour) {
                pending = -1;
                continue;
            }
            if (pending < 0) pending = i;
            if (i - pending + 1 >= persist) {
                // The edge is put halfway between the last sample of the old colour and the first
                // of the new one, not where the change was confirmed: pending 5 at step 0.5 gives
                // 2.25 pixels.
                ray.edge[static_cast<size_t>(ray.edges++)] = (pending - 0.5) * step;
                colour = bit;
                pending = -1;
            }
        }
        rays.push_back(ray);
    }
    return rays;
}

// Solves for the map from pixels to modules, since each edge is a known line there and gives a
// linear equation, and inverts it at the end.
std::optional<THomography> fitRings(const std::vector<TRay>& rays, int rings, double cx, double cy, double module,
                                    bool affine) {
    // The corners are the farthest points of a ring: their direction is the phase of the
    // four-fold part of the edge distance.
    double sx = 0;
    double sy = 0;
    int used = 0;
    for (const TRay& ray : rays) {
        if (!evenEdges(ray, rings)) continue;
        const double d = ray.edge[static_cast<size_t>(rings - 1)];
        sx += d * std::cos(4 * ray.angle);
        sy += d * std::sin(4 * ray.angle);
        ++used;
    }
    if (used < 16) return std::nullopt;
    // The phase fixes a corner only up to quarter turns, so which side counts as u = d is
    // arbitrary and the symbol's turn stays open after this fit.
    const double corner = std::atan2(sy, sx) / 4;
    std::vector<TEdgePoint> points;
    std::array<int, 4> perSide{};
    for (const TRay& ray : rays) {
        if (!evenEdges(ray, rings)) continue;
        // Adding two full turns keeps the argument positive, as fmod would otherwise return a
        // negative angle for rays before the corner.
        double rel = std::fmod(ray.angle - corner + 4 * PI, 2 * PI);
        const int side = std::clamp(static_cast<int>(rel / (PI / 2)), 0, 3);
        const double within = rel - side * (PI / 2);
        if (within < 0.24 || within > PI / 2 - 0.24) continue; // too near a corner to tell the side
        ++perSide[static_cast<size_t>(side)];
        for (int t = 0; t < rings; ++t) {
            const double dist = ray.edge[static_cast<size_t>(t)];
            points.push_back({dist * ray.dx / module, dist * ray.dy / module, side, t + 0.5});
        }
    }
    // Each side needs at least two rays, or its line would be poorly fixed and the map could tilt
    // freely there.
    for (int n : perSide)
        if (n < 2) return std::nullopt;
    std::optional<std::array<double, 8>> g;
    std::vector<char> keep(points.size(), 1);
    // The first pass fits every point; those more than 0.3 modules off are then dropped and the
    // second pass fits the rest.
    for (int pass = 0; pass < 2; ++pass) {
        TLeastSquares8 ls;
        int kept = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            if (!keep[i]) continue;
            double rhs = 0;
            const auto row = edgeRow(points[i], rhs);
            ls.add(row, rhs);
            ++kept;
        }
        if (kept < 12) return std::nullopt;
        // The two heavy rows pull g6 and g7 to practically zero, which leaves the denominator at
        // 1.
        if (affine) {
            // Held without perspective: steadier far from the core when the edges are noisy.
            ls.add({0, 0, 0, 0, 0, 0, 1000, 0}, 0);
            ls.add({0, 0, 0, 0, 0, 0, 0, 1000}, 0);
        }
        g = ls.solve();
        if (!g) return std::nullopt;
        if (pass == 0)
            for (size_t i = 0; i < points.size(); ++i) keep[i] = edgeResidual(*g, points[i]) < 0.3 ? 1 : 0;
    }
    const auto& s = *g;
    // Pixels -> normalised pixels -> module coordinates, then inverted.
    const TMatrix3 toModules{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], 1};
    // The fit worked on coordinates relative to the centre in module sizes, so this shift and
    // scale must be applied before toModules.
    const TMatrix3 normalise{1 / module, 0, -cx / module, 0, 1 / module, -cy / module, 0, 0, 1};
    THomography imageToModules;
    imageToModules.h = multiply(toModules, normalise);
    return imageToModules.inverse();
}

// With `from` 0 and `to` 4 this samples 81 modules. One that cannot be mapped reads light, so it
// counts as wrong only on even rings.
int ringMismatches(const TBitMatrix& image, const THomography& h, int from, int to) {
    int wrong = 0;
    for (int v = -to; v <= to; ++v)
        for (int u = -to; u <= to; ++u) {
            const int ring = std::max(std::abs(u), std::abs(v));
            if (ring < from) continue;
            if (moduleAt(image, h, u, v) != (ring % 2 == 0 ? 1 : 0)) ++wrong;
        }
    return wrong;
}

} // namespace barcode::aztec
