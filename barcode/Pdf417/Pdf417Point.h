#pragma once
// Points and directions in a view as the PDF417 locator measures them, in pixels.

#include <cmath>

namespace barcode::pdf417::locator {

struct TPoint {
    float x = 0;
    float y = 0;
};

inline TPoint operator+(TPoint a, TPoint b) { return {a.x + b.x, a.y + b.y}; }
inline TPoint operator-(TPoint a, TPoint b) { return {a.x - b.x, a.y - b.y}; }
inline TPoint operator*(TPoint a, float f) { return {a.x * f, a.y * f}; }
inline float dot(TPoint a, TPoint b) { return a.x * b.x + a.y * b.y; }
inline float length(TPoint a) { return std::sqrt(dot(a, a)); }
inline TPoint unit(TPoint a) {
    const float l = length(a);
    return l > 0 ? a * (1.0F / l) : TPoint{1, 0};
}

} // namespace barcode::pdf417::locator
