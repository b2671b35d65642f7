/*
 * Checks TPerspectiveTransform by its coefficients, by where it sends known points, and by the
 * errors it raises. A point (x, y) goes to (a11·x + a21·y + a31, a12·x + a22·y + a32), both
 * divided by a13·x + a23·y + a33. Points are overwritten in place, so the helpers work on a local
 * copy. Quadrilaterals are given as four corners in order around the shape, matching (0, 0), (1,
 * 0), (1, 1), (0, 1) of the unit square.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/Common/Exceptions.h"

using namespace barcode;

namespace {

std::array<float, 2> map(const TPerspectiveTransform& t, float x, float y) {
    std::array<float, 2> point{x, y};
    t.transformPoints(point);
    return point;
}

// A tolerance of zero demands exact equality; the tests use it where the arithmetic has no
// rounding.
void expectMaps(const TPerspectiveTransform& t, float x, float y, float ex, float ey, float tolerance = 1e-4f) {
    const auto p = map(t, x, y);
    EXPECT_NEAR(p[0], ex, tolerance) << "x of (" << x << ", " << y << ")";
    EXPECT_NEAR(p[1], ey, tolerance) << "y of (" << x << ", " << y << ")";
}

// Passes only if the transform throws EArithmeticError with this very message. An exception of
// another type isn't caught here and fails the test.
void expectArithmeticError(const TPerspectiveTransform& t, float x, float y, const std::string& message) {
    std::array<float, 2> point{x, y};
    try {
        t.transformPoints(point);
        ADD_FAILURE() << "no error for (" << x << ", " << y << ")";
    } catch (const EArithmeticError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

} // namespace

TEST(PerspectiveTransformTest, UnitSquareGivesTheIdentity) {
    const auto t = TPerspectiveTransform::squareToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1);
    const std::array<float, 9> coefficients{t.a11, t.a12, t.a13, t.a21, t.a22, t.a23, t.a31, t.a32, t.a33};
    EXPECT_EQ(coefficients, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    expectMaps(t, 0.25f, 0.75f, 0.25f, 0.75f, 0.0f);
}

TEST(PerspectiveTransformTest, ConstructorTakesColumns) {
    // The second argument lands in a21, not a12. The hand-built transforms in the fault tests
    // depend on this order: their seventh and ninth arguments are a13 and a33, two of the
    // denominator's terms.
    const TPerspectiveTransform t(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(t.a11, 1);
    EXPECT_EQ(t.a21, 2);
    EXPECT_EQ(t.a31, 3);
    EXPECT_EQ(t.a12, 4);
    EXPECT_EQ(t.a22, 5);
    EXPECT_EQ(t.a32, 6);
    EXPECT_EQ(t.a13, 7);
    EXPECT_EQ(t.a23, 8);
    EXPECT_EQ(t.a33, 9);
}

TEST(PerspectiveTransformTest, ProjectiveSquareToQuadrilateral) {
    const auto t = TPerspectiveTransform::squareToQuadrilateral(0, 0, 10, 0, 12, 12, 0, 10);
    // The coefficients can be checked by hand. At (1, 1) the denominator is 1 - 2/7 = 5/7, and
    // 60/7 divided by it gives 12. At (1, 0) it is 6/7, which gives 10.
    EXPECT_FLOAT_EQ(t.a13, -1.0f / 7.0f);
    EXPECT_FLOAT_EQ(t.a23, -1.0f / 7.0f);
    EXPECT_FLOAT_EQ(t.a11, 60.0f / 7.0f);
    EXPECT_FLOAT_EQ(t.a22, 60.0f / 7.0f);
    EXPECT_EQ(t.a21, 0.0f);
    EXPECT_EQ(t.a12, 0.0f);
    EXPECT_EQ(t.a31, 0.0f);
    EXPECT_EQ(t.a32, 0.0f);
    EXPECT_EQ(t.a33, 1.0f);
    expectMaps(t, 1, 1, 12, 12);
    expectMaps(t, 0.5f, 0.5f, 5, 5);
    expectMaps(t, 1, 0, 10, 0);
    expectMaps(t, 0, 1, 0, 10);
}

TEST(PerspectiveTransformTest, ParallelogramIsAffine) {
    // The diagonals share the midpoint (4.5, 3), so the shape is a parallelogram: the denominator
    // stays 1 and the centre of the square maps exactly to that midpoint.
    const auto t = TPerspectiveTransform::squareToQuadrilateral(2, 1, 6, 2, 7, 5, 3, 4);
    EXPECT_EQ(t.a13, 0.0f);
    EXPECT_EQ(t.a23, 0.0f);
    expectMaps(t, 0.5f, 0.5f, 4.5f, 3.0f, 0.0f);
    expectMaps(t, 1, 1, 7, 5, 0.0f);
}

TEST(PerspectiveTransformTest, QuadrilateralMappings) {
    struct Quad {
        float x0, y0, x1, y1, x2, y2, x3, y3;
    };
    const Quad from{3.5f, 3.5f, 17.5f, 3.5f, 17.5f, 17.5f, 3.5f, 17.5f};
    // The targets are the source square itself, an irregular quadrilateral, and a square standing
    // on its corner.
    for (const Quad& to : {Quad{3.5f, 3.5f, 17.5f, 3.5f, 17.5f, 17.5f, 3.5f, 17.5f},
                           Quad{20, 30, 180, 42, 170, 190, 15, 160}, Quad{100, 10, 190, 100, 100, 190, 10, 100}}) {
        const auto t = TPerspectiveTransform::quadrilateralToQuadrilateral(from.x0, from.y0, from.x1, from.y1, from.x2,
                                                                           from.y2, from.x3, from.y3, to.x0, to.y0,
                                                                           to.x1, to.y1, to.x2, to.y2, to.x3, to.y3);
        // The tolerance is wider than the default because coordinates near 190 carry larger
        // rounding errors in single precision.
        expectMaps(t, from.x0, from.y0, to.x0, to.y0, 1e-3f);
        expectMaps(t, from.x1, from.y1, to.x1, to.y1, 1e-3f);
        expectMaps(t, from.x2, from.y2, to.x2, to.y2, 1e-3f);
        expectMaps(t, from.x3, from.y3, to.x3, to.y3, 1e-3f);
    }
    // A square onto itself maps every point to itself.
    const auto same = TPerspectiveTransform::quadrilateralToQuadrilateral(
        3.5f, 3.5f, 17.5f, 3.5f, 17.5f, 17.5f, 3.5f, 17.5f, 3.5f, 3.5f, 17.5f, 3.5f, 17.5f, 17.5f, 3.5f, 17.5f);
    // The point is neither a corner nor the centre, so matching corners alone would not be enough.
    expectMaps(same, 10.25f, 6.0f, 10.25f, 6.0f);

    // The opposite direction: each corner of the quadrilateral must return to its corner of the
    // unit square.
    const auto toSquare = TPerspectiveTransform::quadrilateralToSquare(20, 30, 180, 42, 170, 190, 15, 160);
    expectMaps(toSquare, 20, 30, 0, 0);
    expectMaps(toSquare, 180, 42, 1, 0);
    expectMaps(toSquare, 170, 190, 1, 1);
    expectMaps(toSquare, 15, 160, 0, 1);
}

TEST(PerspectiveTransformTest, DegenerateQuadrilateralKeepsProjectiveTermsZero) {
    // All four corners on one line: the denominator vanishes and no division happens.
    const auto t = TPerspectiveTransform::squareToQuadrilateral(0, 0, 1, 1, 3, 3, 2, 2);
    EXPECT_EQ(t.a13, 0.0f);
    EXPECT_EQ(t.a23, 0.0f);
    EXPECT_EQ(t.a33, 1.0f);
}

TEST(PerspectiveTransformTest, BothPointLayoutsAgree) {
    // The same three points are passed once as x, y pairs in one vector and once as separate x and
    // y vectors. The results must be exactly equal, so both overloads need the same arithmetic.
    const auto t = TPerspectiveTransform::squareToQuadrilateral(20, 30, 180, 42, 170, 190, 15, 160);
    std::vector<float> pairs{0.1f, 0.2f, 0.7f, 0.3f, 0.9f, 0.95f};
    std::vector<float> xs{0.1f, 0.7f, 0.9f}, ys{0.2f, 0.3f, 0.95f};
    t.transformPoints(pairs);
    t.transformPoints(xs, ys);
    for (size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(pairs[2 * i], xs[i]);
        EXPECT_EQ(pairs[2 * i + 1], ys[i]);
    }
    // Three values leave an x without its y, and below, three xs meet a single y; both are
    // refused.
    std::vector<float> odd{1, 2, 3};
    EXPECT_THROW(t.transformPoints(odd), EArgumentError);
    std::vector<float> shorter{1};
    EXPECT_THROW(t.transformPoints(xs, shorter), EArgumentError);
}

TEST(PerspectiveTransformTest, FloatingPointFaultsRaise) {
    // Denominator a13·x + a23·y + a33 is zero at x = 1.
    const TPerspectiveTransform vanishing(1, 0, 0, 0, 1, 0, -1, 0, 1);
    // The numerator is 1 here, so this is a true division by zero and not the 0 / 0 of the next
    // case, which has its own message.
    expectArithmeticError(vanishing, 1, 0.5f, "Floating point division by zero");
    // 0 / 0.
    const TPerspectiveTransform nothing(0, 0, 0, 0, 0, 0, 0, 0, 0);
    expectArithmeticError(nothing, 3, 4, "Invalid floating point operation");
    // Finite coefficients whose product leaves single precision.
    const TPerspectiveTransform huge(1e30f, 0, 0, 0, 1, 0, 0, 0, 1);
    // The product 1e30 * 1e10 = 1e40 is beyond the single precision limit of about 3.4e38.
    expectArithmeticError(huge, 1e10f, 1, "Floating point overflow");
    // A finite quotient too large for single precision.
    const TPerspectiveTransform tiny(1e30f, 0, 0, 0, 1, 0, 0, 0, 1e-30f);
    expectArithmeticError(tiny, 1, 1, "Floating point overflow");
    // inf - inf.
    const TPerspectiveTransform cancelling(3e38f, -3e38f, 0, 0, 1, 0, 0, 0, 1);
    // Each product is 3e39 in size and already too large, so overflow is reported even though the
    // exact sum would be 0.
    expectArithmeticError(cancelling, 10, 10, "Floating point overflow");
    // The faulting point stays as it was.
    std::array<float, 4> points{0.5f, 0.5f, 1, 0.5f};
    // The first point has denominator 0.5 and is valid; the second, at x = 1, raises the error,
    // and its x must still be 1 afterwards.
    EXPECT_THROW(vanishing.transformPoints(points), EArithmeticError);
    EXPECT_EQ(points[2], 1.0f);
}
