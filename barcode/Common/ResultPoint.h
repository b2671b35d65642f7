#pragma once
// A point in image coordinates that located a symbol (finder pattern centre, row end, ...).

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "barcode/Common/Detector/MathUtils.h"

namespace barcode {

class TResultPoint {
public:
    TResultPoint() = default;
    TResultPoint(float x, float y) : FX(x), FY(y) {}

    float x() const { return FX; }
    float y() const { return FY; }
    // A NaN is never stored, and a stored NaN is never replaced: comparisons with NaN report no difference.
    void setX(float value) {
        if (value < FX || value > FX) FX = value;
    }
    void setY(float value) {
        if (value < FY || value > FY) FY = value;
    }

    // Equal coordinates; a comparison involving a NaN counts as equal.
    bool equals(const TResultPoint& other) const {
        return !(FX < other.FX || FX > other.FX) && !(FY < other.FY || FY > other.FY);
    }
    bool operator==(const TResultPoint& other) const { return equals(other); }
    int32_t getHashCode() const;
    std::string toString() const; // "(x),(y)" in the general number format

private:
    float FX = 0;
    float FY = 0;
};

// Called with each point that a reader locates, when the caller asks for it.
using TResultPointCallback = std::function<void(const TResultPoint&)>;

struct TResultPointHelpers {
    static float distance(const TResultPoint& a, const TResultPoint& b) {
        return TMathUtils::distance(a.x(), a.y(), b.x(), b.y());
    }

    // Orders three patterns as A, B (the corner between the two others), C, with C
    // counter-clockwise of A when seen from B (in image coordinates, y down).
    template <typename P>
    static void orderBestPatterns(std::span<P> patterns) {
        const float d01 = distance(patterns[0], patterns[1]);
        const float d12 = distance(patterns[1], patterns[2]);
        const float d02 = distance(patterns[0], patterns[2]);
        P a, b, c;
        if (d12 >= d01 && d12 >= d02) {
            b = patterns[0], a = patterns[1], c = patterns[2];
        } else if (d02 >= d12 && d02 >= d01) {
            b = patterns[1], a = patterns[0], c = patterns[2];
        } else {
            b = patterns[2], a = patterns[0], c = patterns[1];
        }
        // Products of single-precision differences are exact in double; round once at the end.
        const auto turn = static_cast<float>((double{c.x()} - double{b.x()}) * (double{a.y()} - double{b.y()}) -
                                             (double{c.y()} - double{b.y()}) * (double{a.x()} - double{b.x()}));
        if (turn < 0.0f) std::swap(a, c);
        patterns[0] = a;
        patterns[1] = b;
        patterns[2] = c;
    }
};

} // namespace barcode
