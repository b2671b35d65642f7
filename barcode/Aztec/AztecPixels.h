#pragma once
// How the Aztec locator reads the view: a pixel, and a module through a map from module
// coordinates. Internal to the Aztec locator.

#include <cmath>

#include "barcode/Aztec/AztecLocator.h"
#include "barcode/Common/BitMatrix.h"

namespace barcode::aztec {

// A pixel of the view: 1 dark, 0 light (outside the view reads light).
inline int pixelAt(const TBitMatrix& image, double x, double y) {
    if (!(x > -4 && y > -4 && x < image.width() + 4.0 && y < image.height() + 4.0)) return 0;
    return image.getBit(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))) ? 1 : 0;
}

inline int moduleAt(const TBitMatrix& image, const THomography& h, double u, double v) {
    double x = 0;
    double y = 0;
    if (!h.map(u, v, x, y)) return 0;
    return pixelAt(image, x, y);
}

} // namespace barcode::aztec
