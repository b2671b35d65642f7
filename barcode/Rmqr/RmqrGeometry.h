#pragma once
// The plane geometry the stages of the rMQR detector share: a point or vector of the picture, and
// the pixel under it. Internal to the rMQR detector.

#include <cmath>

#include "barcode/Common/BitMatrix.h"

namespace barcode::rmqr {

// A point or a vector of the picture, in pixels.
struct TVec {
    float x = 0;
    float y = 0;
};
inline TVec operator+(TVec a, TVec b) { return {a.x + b.x, a.y + b.y}; }
inline TVec operator-(TVec a, TVec b) { return {a.x - b.x, a.y - b.y}; }
inline TVec operator*(float s, TVec a) { return {s * a.x, s * a.y}; }
inline float length(TVec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// A quarter turn that keeps the picture's handedness (x right, y down): columns to rows.
inline TVec quarterTurn(TVec a) { return {-a.y, a.x}; }

// The pixel under a point; NaN and far-away points read as light.
inline bool darkAt(const TBitMatrix& image, TVec p) {
    if (!(p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(image.width()) && p.y < static_cast<float>(image.height())))
        return false;
    return image.getBit(static_cast<int>(p.x), static_cast<int>(p.y));
}

} // namespace barcode::rmqr
