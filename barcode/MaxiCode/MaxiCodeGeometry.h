#pragma once
// What the stages of the MaxiCode locator share: the module grid around the bullseye, a pose and a
// placement of that grid in the view, and reading the view at a point or along a line. Internal to
// the MaxiCode reader.

#include <array>
#include <cmath>
#include <cstddef>

#include "barcode/Common/BitMatrix.h"

namespace barcode::maxicode {

// An index computed in int arithmetic (never negative here).
constexpr size_t idx(int i) { return static_cast<size_t>(i); }

// The bullseye's centre in the module grid: the place of row 16, module 14.
constexpr double CENTRE_COLUMN = 14.5;
constexpr double CENTRE_ROW = 16.0;
// Row pitch over module pitch: sqrt(3)/2 for a true hexagon grid; some printers draw it a little flatter.
constexpr std::array<double, 2> ROW_PITCHES = {0.858, 0.866};

// The distances from (x, y) along (dx, dy) to the first six colour changes, starting on light;
// false when the line leaves the view or runs out of `maxDistance` first.
inline bool transitions(const TBitMatrix& bits, double x, double y, double dx, double dy, double maxDistance,
                        std::array<double, 6>& out) {
    constexpr double step = 0.5;
    bool dark = false;
    int found = 0;
    for (double t = 0; t <= maxDistance && found < 6; t += step) {
        const double px = x + dx * t;
        const double py = y + dy * t;
        if (!(px >= 0 && py >= 0 && px < bits.width() && py < bits.height())) return false;
        const bool d = bits.getBit(static_cast<int>(px), static_cast<int>(py));
        if (d != dark) {
            out[idx(found++)] = t - step / 2;
            dark = d;
        }
    }
    return found == 6;
}

// A point: in modules from the bullseye's centre, or in pixels.
struct T2 {
    double x;
    double y;
};

// Where the bullseye is and how the module grid lies: a grid point (in modules, from the
// bullseye's centre, rows down) maps to centre + m * point.
struct TPose {
    double cx = 0;
    double cy = 0;
    double m[2][2] = {{1, 0}, {0, 1}}; // the ellipse's shape: modules to pixels, unturned
};

// The module grid placed in the view: a grid point maps to centre + a * point, divided for
// perspective.
struct TPlacement {
    double a[2][2];
    double cx;
    double cy;
    // Perspective: the offset in pixels is divided by 1 + g x + h y, x and y the offset over `module`.
    double g = 0;
    double h = 0;
    double module = 1;
    T2 map(double u, double v) const {
        const double x = a[0][0] * u + a[0][1] * v;
        const double y = a[1][0] * u + a[1][1] * v;
        const double w = 1 + (g * x + h * y) / module;
        if (!(w > 0.2)) return {-1, -1};
        return {cx + x / w, cy + y / w};
    }
};

// The placement of a pose turned by `angle`, mirrored or not, and scaled.
inline TPlacement place(const TPose& pose, double angle, bool mirrored, double scale) {
    const double c = std::cos(angle) * scale;
    const double s = std::sin(angle) * scale;
    const double f = mirrored ? -1 : 1;
    // m * rotation * diag(1, f)
    const double r[2][2] = {{c, -s * f}, {s, c * f}};
    TPlacement p{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) p.a[i][j] = pose.m[i][0] * r[0][j] + pose.m[i][1] * r[1][j];
    p.cx = pose.cx;
    p.cy = pose.cy;
    return p;
}

// The centre of a module in modules from the bullseye's centre; odd rows are shifted by half a module.
inline T2 gridPoint(int row, int column, double rowPitch) {
    return {column + 0.5 + 0.5 * (row & 1) - CENTRE_COLUMN, (row - CENTRE_ROW) * rowPitch};
}

// The pixel under a point; outside the view reads light.
inline bool sample(const TBitMatrix& bits, T2 p) {
    if (!(p.x >= 0 && p.y >= 0 && p.x < bits.width() && p.y < bits.height())) return false;
    return bits.getBit(static_cast<int>(p.x), static_cast<int>(p.y));
}

} // namespace barcode::maxicode
