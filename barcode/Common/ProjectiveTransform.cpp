/*
 * Builds projective mappings from four corner points and applies them to points in place. The
 * closed formula for the unit square gives the forward mapping, its adjugate gives the reverse
 * one, and a mapping between two quadrilaterals chains both through the square. Each point is
 * first calculated without exceptions; only a rejected point is calculated again, to choose which
 * EArithmeticError is thrown.
 */
#include "barcode/Common/ProjectiveTransform.h"

#include <cmath>

#include "barcode/Common/Exceptions.h"

namespace barcode {

// The arguments arrive in the order a11, a21, a31, a12 and so on, while the fields are declared as
// a11, a12, a13, so a call that lists values in field order would swap terms. Inside the
// initialisers the bracketed names are the parameters.
TPerspectiveTransform::TPerspectiveTransform(float a11, float a21, float a31, float a12, float a22, float a32,
                                             float a13, float a23, float a33)
    : a11(a11), a12(a12), a13(a13), a21(a21), a22(a22), a23(a23), a31(a31), a32(a32), a33(a33) {}

// The corners run round the shape: (0, 0) goes to point 0, (1, 0) to point 1, (1, 1) to point 2
// and (0, 1) to point 3.
TPerspectiveTransform TPerspectiveTransform::squareToQuadrilateral(float x0, float y0, float x1, float y1, float x2,
                                                                   float y2, float x3, float y3) {
    // Both differences are zero exactly when the two diagonals share a midpoint, apart from
    // rounding.
    const float dx3 = x0 - x1 + x2 - x3;
    const float dy3 = y0 - y1 + y2 - y3;
    if (dx3 == 0.0f && dy3 == 0.0f) {
        // A parallelogram: the transform is affine.
        return TPerspectiveTransform(x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0.0f, 0.0f, 1.0f);
    }
    const float dx1 = x1 - x2;
    const float dx2 = x3 - x2;
    const float dy1 = y1 - y2;
    const float dy2 = y3 - y2;
    // This cross product of the two edges that meet at point 2 is zero when points 1, 2 and 3 lie
    // on one line.
    const float denominator = dx1 * dy2 - dx2 * dy1;
    float a13 = 0.0f;
    float a23 = 0.0f;
    // A degenerate quadrilateral keeps the projective terms at zero instead of dividing by zero.
    if (denominator != 0.0f) {
        // For the corners (0, 0), (4, 0), (2, 2), (0, 2) the denominator is -4, a13 is 0 and a23
        // is 1. The square's corner (1, 1) then has the divisor 2 and lands on (4 / 2, 4 / 2) =
        // (2, 2).
        a13 = (dx3 * dy2 - dx2 * dy3) / denominator;
        a23 = (dx1 * dy3 - dx3 * dy1) / denominator;
    }
    // Adding a13 * x1 to the x term offsets the divisor 1 + a13 at (1, 0), so that corner lands on
    // x1 again; the other terms work the same way for y and for point 3.
    return TPerspectiveTransform(x1 - x0 + a13 * x1, x3 - x0 + a23 * x3, x0, y1 - y0 + a13 * y1, y3 - y0 + a23 * y3, y0,
                                 a13, a23, 1.0f);
}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToSquare(float x0, float y0, float x1, float y1, float x2,
                                                                   float y2, float x3, float y3) {
    // The adjugate is the inverse up to a scale factor, which the projective division cancels.
    return squareToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3).adjugate();
}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToQuadrilateral(float x0, float y0, float x1, float y1,
                                                                          float x2, float y2, float x3, float y3,
                                                                          float x0p, float y0p, float x1p, float y1p,
                                                                          float x2p, float y2p, float x3p, float y3p) {
    // Source corner n ends at target corner n, so both quadrilaterals must list their corners in
    // the same order.
    const TPerspectiveTransform qToS = quadrilateralToSquare(x0, y0, x1, y1, x2, y2, x3, y3);
    const TPerspectiveTransform sToQ = squareToQuadrilateral(x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
    // The argument of composeWith is applied first: source to square, then square to target.
    return sToQ.composeWith(qToS);
}

namespace {

// Maps one point; every intermediate is a float. Any infinite or NaN intermediate, and a zero
// denominator, stands for a division by zero, an invalid operation or an overflow.
inline bool transformPoint(const TPerspectiveTransform& t, float& x, float& y) {
    const float denominator = t.a13 * x + t.a23 * y + t.a33;
    const float numeratorX = t.a11 * x + t.a21 * y + t.a31;
    const float numeratorY = t.a12 * x + t.a22 * y + t.a32;
    if (denominator == 0.0f || !std::isfinite(denominator) || !std::isfinite(numeratorX) || !std::isfinite(numeratorY))
        return false;
    const float resultX = numeratorX / denominator;
    const float resultY = numeratorY / denominator;
    if (!std::isfinite(resultX) || !std::isfinite(resultY)) return false;
    // The inputs are overwritten only after both results pass, because raiseArithmeticError
    // repeats the calculation from the same x and y.
    x = resultX;
    y = resultY;
    return true;
}

// Raises the error that trapping floating-point arithmetic would raise for the point that
// transformPoint rejected: the first non-finite intermediate, in evaluation order, decides.
[[noreturn]] void raiseArithmeticError(const TPerspectiveTransform& t, float x, float y) {
    const auto check = [](float v) {
        if (std::isnan(v)) throw EArithmeticError("Invalid floating point operation");
        if (std::isinf(v)) throw EArithmeticError("Floating point overflow");
    };
    // The products are tested before their sum. Otherwise +infinity plus -infinity would give NaN
    // and report an invalid operation, although an overflow came first.
    const auto checkSum = [&check](float p, float q, float r) {
        check(p);
        check(q);
        check(p + q);
        check(p + q + r);
    };
    checkSum(t.a13 * x, t.a23 * y, t.a33);
    checkSum(t.a11 * x, t.a21 * y, t.a31);
    checkSum(t.a12 * x, t.a22 * y, t.a32);
    const float denominator = t.a13 * x + t.a23 * y + t.a33;
    if (denominator == 0.0f) {
        const float numeratorX = t.a11 * x + t.a21 * y + t.a31;
        // Zero over zero is an invalid operation, while another numerator over zero is a division
        // by zero. Only the x numerator decides, as the x quotient comes first.
        if (numeratorX == 0.0f) throw EArithmeticError("Invalid floating point operation");
        throw EArithmeticError("Floating point division by zero");
    }
    // Numerators and denominator are finite here and the denominator is not zero, so a quotient
    // was too large for a float, as with 1e30 / 1e-30.
    throw EArithmeticError("Floating point overflow");
}

} // namespace

void TPerspectiveTransform::transformPoints(std::span<float> points) const {
    if (points.size() % 2 != 0) throw EArgumentError("Wrong arguments");
    // Pairs before a failing one have already been replaced when the error is thrown, so the
    // caller is left with a partly transformed array. An empty array passes unchanged.
    for (size_t i = 0; i < points.size(); i += 2)
        if (!transformPoint(*this, points[i], points[i + 1])) raiseArithmeticError(*this, points[i], points[i + 1]);
}

void TPerspectiveTransform::transformPoints(std::span<float> xValues, std::span<float> yValues) const {
    if (xValues.size() != yValues.size()) throw EArgumentError("Wrong arguments");
    for (size_t i = 0; i < xValues.size(); ++i)
        if (!transformPoint(*this, xValues[i], yValues[i])) raiseArithmeticError(*this, xValues[i], yValues[i]);
}

// Needs no division by the determinant, so it also yields a result for a singular matrix.
TPerspectiveTransform TPerspectiveTransform::adjugate() const {
    return TPerspectiveTransform(a22 * a33 - a23 * a32, a23 * a31 - a21 * a33, a21 * a32 - a22 * a31,
                                 a13 * a32 - a12 * a33, a11 * a33 - a13 * a31, a12 * a31 - a11 * a32,
                                 a12 * a23 - a13 * a22, a13 * a21 - a11 * a23, a11 * a22 - a12 * a21);
}

// Multiplies the matrices so that the result applies `o` first and this transform second.
TPerspectiveTransform TPerspectiveTransform::composeWith(const TPerspectiveTransform& o) const {
    return TPerspectiveTransform(a11 * o.a11 + a21 * o.a12 + a31 * o.a13, a11 * o.a21 + a21 * o.a22 + a31 * o.a23,
                                 a11 * o.a31 + a21 * o.a32 + a31 * o.a33, a12 * o.a11 + a22 * o.a12 + a32 * o.a13,
                                 a12 * o.a21 + a22 * o.a22 + a32 * o.a23, a12 * o.a31 + a22 * o.a32 + a32 * o.a33,
                                 a13 * o.a11 + a23 * o.a12 + a33 * o.a13, a13 * o.a21 + a23 * o.a22 + a33 * o.a23,
                                 a13 * o.a31 + a23 * o.a32 + a33 * o.a33);
}

} // namespace barcode
