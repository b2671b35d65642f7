#pragma once
// Synthetic pictures of QR symbols for the detector tests: a module grid drawn at a given scale,
// with a quiet zone, optionally turned about the picture's centre.

#include <cmath>
#include <numbers>

#include "QrGridFixture.h"
#include "barcode/Common/BitMatrix.h"

namespace dettest {

// Grids stored as text, shared with the decoding tests.
using qrtest::loadGrid;

// Where a symbol drawn by `drawSymbol` puts module-space points.
struct TPlacement {
    int dimension;  // modules per side
    double scale;   // pixels per module
    double degrees; // clockwise turn on screen (y down)
    int imageSize;

    // Image position of the module-space point (mx, my).
    void toImage(double mx, double my, double& x, double& y) const {
        const double a = degrees * std::numbers::pi / 180.0, c = imageSize / 2.0;
        const double u = (mx - dimension / 2.0) * scale, v = (my - dimension / 2.0) * scale;
        x = c + u * std::cos(a) - v * std::sin(a);
        y = c + u * std::sin(a) + v * std::cos(a);
    }
};

// Draws `grid` with `scale` pixels per module, turned by `degrees`, centred in a square picture that
// leaves at least `quietModules` light modules around it.
inline barcode::TBitMatrix drawSymbol(const barcode::TBitMatrix& grid, double scale, double degrees, int quietModules,
                                      TPlacement* placement = nullptr) {
    const int n = grid.width();
    const double a = degrees * std::numbers::pi / 180.0;
    const double extent = n * scale * (std::abs(std::cos(a)) + std::abs(std::sin(a)));
    const int size = static_cast<int>(std::ceil(extent + 2 * quietModules * scale));
    const TPlacement place{n, scale, degrees, size};
    barcode::TBitMatrix image(size);
    const double c = size / 2.0;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // Turn the pixel centre back into module space.
            const double dx = px + 0.5 - c, dy = py + 0.5 - c;
            const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
            const double mx = u / scale + n / 2.0, my = v / scale + n / 2.0;
            if (mx >= 0 && my >= 0 && mx < n && my < n && grid.getBit(static_cast<int>(mx), static_cast<int>(my)))
                image.setBit(px, py, true);
        }
    if (placement != nullptr) *placement = place;
    return image;
}

} // namespace dettest
