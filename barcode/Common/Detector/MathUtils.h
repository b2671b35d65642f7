#pragma once
// Small geometry helpers shared by the detectors.

#include <cmath>
#include <cstdint>
#include <limits>

namespace barcode {

struct TMathUtils {
    // Euclidean distance, computed in double precision and returned as a float.
    static float distance(float aX, float aY, float bX, float bY) {
        const double dx = static_cast<double>(aX) - bX, dy = static_cast<double>(aY) - bY;
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
    static float distance(int aX, int aY, int bX, int bY) {
        const double dx = static_cast<double>(aX) - bX, dy = static_cast<double>(aY) - bY;
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }

    // Rounds halves away from zero. NaN gives 0; values beyond the 32-bit range saturate.
    static int roundToInt(float d) {
        if (std::isnan(d)) return 0;
        const double r = d >= 0 ? static_cast<double>(d) + 0.5 : static_cast<double>(d) - 0.5;
        return saturatingTrunc(r);
    }

    // Truncates toward zero, saturating at the 32-bit range; NaN gives 0.
    static int saturatingTrunc(double v) {
        if (std::isnan(v)) return 0;
        if (v >= 2147483647.0) return std::numeric_limits<int>::max();
        if (v <= -2147483648.0) return std::numeric_limits<int>::min();
        return static_cast<int>(v);
    }
    // Largest integer not above v, saturating; NaN gives 0.
    static int saturatingFloor(double v) { return saturatingTrunc(std::floor(v)); }
};

} // namespace barcode
