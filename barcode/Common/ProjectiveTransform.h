#pragma once
// A projective transform in single precision: (x, y) -> ((a11 x + a21 y + a31) / d, (a12 x + a22 y + a32) / d)
// with d = a13 x + a23 y + a33.

#include <span>

namespace barcode {

class TPerspectiveTransform {
public:
    // Parameters come column by column.
    TPerspectiveTransform(float a11, float a21, float a31, float a12, float a22, float a32, float a13, float a23,
                          float a33);

    static TPerspectiveTransform squareToQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2,
                                                       float x3, float y3);
    static TPerspectiveTransform quadrilateralToSquare(float x0, float y0, float x1, float y1, float x2, float y2,
                                                       float x3, float y3);
    static TPerspectiveTransform quadrilateralToQuadrilateral(float x0, float y0, float x1, float y1, float x2,
                                                              float y2, float x3, float y3, float x0p, float y0p,
                                                              float x1p, float y1p, float x2p, float y2p, float x3p,
                                                              float y3p);

    // Replaces every pair x, y of `points` by its image. Raises EArithmeticError where the
    // arithmetic would divide by zero, overflow or produce an invalid value.
    void transformPoints(std::span<float> points) const;
    void transformPoints(std::span<float> xValues, std::span<float> yValues) const;

    float a11, a12, a13, a21, a22, a23, a31, a32, a33;

private:
    TPerspectiveTransform adjugate() const;
    TPerspectiveTransform composeWith(const TPerspectiveTransform& other) const;
};

} // namespace barcode
