#include "barcode/QrCode/Internal/Detector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <variant>

#include "barcode/Common/Detector/MathUtils.h"
#include "barcode/Model/DefaultGridSampler.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/Version.h"

namespace barcode::qrcode {

namespace {

int floorToInt(float value) { return TMathUtils::saturatingFloor(value); }

// Rounds to the nearest integer, halves to the even neighbour.
int roundHalfEven(float value) { return TMathUtils::saturatingTrunc(std::nearbyint(static_cast<double>(value))); }

// A quotient whose divisor the geometry keeps away from zero; the check guards against a broken invariant.
float checkedDivide(float numerator, float denominator) {
    if (denominator == 0.0f) {
        if (numerator == 0.0f) throw EArithmeticError("Invalid floating point operation");
        throw EArithmeticError("Floating point division by zero");
    }
    return numerator / denominator;
}

} // namespace

std::optional<TDetectorResult> TDetector::detect(const THints* hints) {
    // Take the caller's callback; a value of another kind leaves the current one in place.
    if (!hasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
        FResultPointCallback = {};
    } else if (const auto* event =
                   std::get_if<TResultPointEventObject>(hints->find(TDecodeHintType::NEED_RESULT_POINT_CALLBACK))) {
        FResultPointCallback = event->event();
    }

    TFinderPatternFinder finder(FImage, FResultPointCallback);
    const auto info = finder.find(hints);
    if (!info) return std::nullopt;
    return detectFromFinderPatterns(*info);
}

std::optional<TDetectorResult> TDetector::detectFromFinderPatterns(const TFinderPatternInfo& info) {
    const TFinderPattern& topLeft = info.topLeft();
    const TFinderPattern& topRight = info.topRight();
    const TFinderPattern& bottomLeft = info.bottomLeft();

    const float moduleSize = averageModuleSize(topLeft, topRight, bottomLeft);
    if (std::isnan(moduleSize) || moduleSize < 1.0f) return std::nullopt;
    const int dimension = symbolDimension(topLeft, topRight, bottomLeft, moduleSize);
    const TVersion* provisionalVersion = TVersion::getProvisionalVersionForDimension(dimension);
    if (provisionalVersion == nullptr) return std::nullopt;
    const int modulesBetweenFPCenters = provisionalVersion->dimensionForVersion() - 7;

    std::optional<TAlignmentPattern> alignmentPattern;
    // Anything above version 1 has an alignment pattern near the bottom-right corner.
    if (!provisionalVersion->alignmentPatternCenters().empty()) {
        // Where a parallelogram's fourth corner would be.
        const float bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
        const float bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
        // The alignment pattern lies 3 modules further in than the finder centres.
        const float correctionToTopLeft = 1.0f - 3.0f / static_cast<float>(modulesBetweenFPCenters);
        const int estAlignmentX = floorToInt(topLeft.x() + correctionToTopLeft * (bottomRightX - topLeft.x()));
        const int estAlignmentY = floorToInt(topLeft.y() + correctionToTopLeft * (bottomRightY - topLeft.y()));
        // Widen the search step by step.
        for (const float allowanceFactor : {4.0f, 8.0f, 16.0f}) {
            alignmentPattern = searchAlignmentNear(moduleSize, estAlignmentX, estAlignmentY, allowanceFactor);
            if (alignmentPattern) break;
        }
    }

    const TPerspectiveTransform transform = buildTransform(topLeft, topRight, bottomLeft, alignmentPattern, dimension);
    auto bits = TDefaultGridSampler::sampleGrid(FImage, dimension, dimension, transform);
    if (!bits) return std::nullopt;

    std::vector<TResultPoint> points{bottomLeft, topLeft, topRight};
    if (alignmentPattern) points.push_back(*alignmentPattern);
    return TDetectorResult{std::move(*bits), std::move(points)};
}

TPerspectiveTransform TDetector::buildTransform(const TResultPoint& topLeft, const TResultPoint& topRight,
                                                const TResultPoint& bottomLeft,
                                                const std::optional<TAlignmentPattern>& alignmentPattern,
                                                int dimension) {
    const float dimMinusThree = static_cast<float>(dimension) - 3.5f;
    float bottomRightX, bottomRightY, sourceBottomRightX, sourceBottomRightY;
    if (alignmentPattern) {
        bottomRightX = alignmentPattern->x();
        bottomRightY = alignmentPattern->y();
        sourceBottomRightX = dimMinusThree - 3.0f;
        sourceBottomRightY = sourceBottomRightX;
    } else {
        // No alignment pattern: the fourth corner of the parallelogram.
        bottomRightX = (topRight.x() - topLeft.x()) + bottomLeft.x();
        bottomRightY = (topRight.y() - topLeft.y()) + bottomLeft.y();
        sourceBottomRightX = dimMinusThree;
        sourceBottomRightY = dimMinusThree;
    }
    return TPerspectiveTransform::quadrilateralToQuadrilateral(
        3.5f, 3.5f, dimMinusThree, 3.5f, sourceBottomRightX, sourceBottomRightY, 3.5f, dimMinusThree, topLeft.x(),
        topLeft.y(), topRight.x(), topRight.y(), bottomRightX, bottomRightY, bottomLeft.x(), bottomLeft.y());
}

int TDetector::symbolDimension(const TResultPoint& topLeft, const TResultPoint& topRight,
                               const TResultPoint& bottomLeft, float moduleSize) {
    if (!(moduleSize > 0.0f)) throw EArithmeticError("Invalid floating point operation");
    const int tltrCentersDimension = roundHalfEven(TResultPointHelpers::distance(topLeft, topRight) / moduleSize);
    const int tlblCentersDimension = roundHalfEven(TResultPointHelpers::distance(topLeft, bottomLeft) / moduleSize);
    // Both are distances, never negative, so the shift halves; a result beyond any version stays refused.
    const int64_t sum = (static_cast<int64_t>(tltrCentersDimension) + tlblCentersDimension) >> 1;
    int dimension = static_cast<int>(std::min<int64_t>(sum + 7, std::numeric_limits<int>::max() - 1));
    switch (dimension & 0x03) {
    case 0: ++dimension; break;
    case 2: --dimension; break;
    default:
        // 1 is right; 3 is refused later.
        break;
    }
    return dimension;
}

float TDetector::averageModuleSize(const TFinderPattern& topLeft, const TFinderPattern& topRight,
                                   const TFinderPattern& bottomLeft) {
    return (moduleSizeAlong(topLeft, topRight) + moduleSizeAlong(topLeft, bottomLeft)) / 2.0f;
}

float TDetector::moduleSizeAlong(const TResultPoint& pattern, const TResultPoint& otherPattern) const {
    const int patternX = floorToInt(pattern.x()), patternY = floorToInt(pattern.y());
    const int otherX = floorToInt(otherPattern.x()), otherY = floorToInt(otherPattern.y());
    const float moduleSizeEst1 = spanBothDirections(patternX, patternY, otherX, otherY);
    const float moduleSizeEst2 = spanBothDirections(otherX, otherY, patternX, patternY);
    // Each span crosses a whole finder pattern, 7 modules; a walk that found no pattern gives NaN.
    if (std::isnan(moduleSizeEst1)) return moduleSizeEst2 / 7.0f;
    if (std::isnan(moduleSizeEst2)) return moduleSizeEst1 / 7.0f;
    return (moduleSizeEst1 + moduleSizeEst2) / 14.0f;
}

float TDetector::spanBothDirections(int fromX, int fromY, int toX, int toY) const {
    float result = spanOneDirection(fromX, fromY, toX, toY);

    // The opposite direction, shortened proportionally where it would leave the image. The scale
    // stays fractional so that the shortened walk keeps the direction of the line between the
    // patterns; a walk along the row or column instead crosses a rotated pattern on another line.
    float scale = 1.0f;
    int otherToX = fromX - (toX - fromX);
    if (otherToX < 0) {
        scale = checkedDivide(static_cast<float>(fromX), static_cast<float>(fromX - otherToX));
        otherToX = 0;
    } else if (otherToX >= FImage.width()) {
        scale = checkedDivide(static_cast<float>(FImage.width() - 1 - fromX), static_cast<float>(otherToX - fromX));
        otherToX = FImage.width() - 1;
    }
    int otherToY = TMathUtils::saturatingTrunc(static_cast<float>(fromY) - static_cast<float>(toY - fromY) * scale);

    scale = 1.0f;
    if (otherToY < 0) {
        scale = checkedDivide(static_cast<float>(fromY), static_cast<float>(fromY - otherToY));
        otherToY = 0;
    } else if (otherToY >= FImage.height()) {
        scale = checkedDivide(static_cast<float>(FImage.height() - 1 - fromY), static_cast<float>(otherToY - fromY));
        otherToY = FImage.height() - 1;
    }
    otherToX = TMathUtils::saturatingTrunc(static_cast<float>(fromX) + static_cast<float>(otherToX - fromX) * scale);

    // The start pixel is counted by both walks.
    result += spanOneDirection(fromX, fromY, otherToX, otherToY);
    return result - 1.0f;
}

float TDetector::spanOneDirection(int fromX, int fromY, int toX, int toY) const {
    // Walk with the larger coordinate change as the main axis.
    const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
    if (steep) {
        std::swap(fromX, fromY);
        std::swap(toX, toY);
    }

    const int dx = std::abs(toX - fromX);
    const int dy = std::abs(toY - fromY);
    int error = -dx >> 1; // arithmetic shift: floor(-dx / 2)
    const int xstep = fromX < toX ? 1 : -1;
    const int ystep = fromY < toY ? 1 : -1;

    // State 0: first dark run, 1: light run, 2: second dark run.
    int state = 0;
    const int xLimit = toX + xstep;
    for (int x = fromX, y = fromY; x != xLimit; x += xstep) {
        const int realX = steep ? y : x;
        const int realY = steep ? x : y;
        if ((state == 1) == FImage.getBit(realX, realY)) {
            if (state == 2) return TMathUtils::distance(x, y, fromX, fromY);
            ++state;
        }
        error += dy;
        if (error > 0) {
            if (y == toY) break;
            y += ystep;
            error -= dx;
        }
    }
    // The second dark run reached the end: the pixel just beyond counts as light.
    if (state == 2) return TMathUtils::distance(toX + xstep, toY, fromX, fromY);
    return std::numeric_limits<float>::quiet_NaN();
}

std::optional<TAlignmentPattern> TDetector::searchAlignmentNear(float overallEstModuleSize, int estAlignmentX,
                                                                int estAlignmentY, float allowanceFactor) const {
    // Look within the given number of modules around the estimate.
    const int allowance = floorToInt(allowanceFactor * overallEstModuleSize);
    const int alignmentAreaLeftX = std::max(0, estAlignmentX - allowance);
    const int alignmentAreaRightX = std::min(FImage.width() - 1, estAlignmentX + allowance);
    if (static_cast<float>(alignmentAreaRightX - alignmentAreaLeftX) < overallEstModuleSize * 3.0f) return std::nullopt;
    const int alignmentAreaTopY = std::max(0, estAlignmentY - allowance);
    const int alignmentAreaBottomY = std::min(FImage.height() - 1, estAlignmentY + allowance);

    TAlignmentPatternFinder alignmentFinder(
        FImage, alignmentAreaLeftX, alignmentAreaTopY, alignmentAreaRightX - alignmentAreaLeftX,
        alignmentAreaBottomY - alignmentAreaTopY, overallEstModuleSize, FResultPointCallback);
    return alignmentFinder.find();
}

std::optional<TBitMatrix> TDetector::extractPureMatrix(const TBitMatrix& image) {
    const std::vector<int> leftTopBlack = image.getTopLeftOnBit();
    const std::vector<int> rightBottomBlack = image.getBottomRightOnBit();
    if (leftTopBlack.size() < 2 || rightBottomBlack.size() < 2) return std::nullopt;

    const auto moduleSize = pureModuleSize(leftTopBlack[0], leftTopBlack[1], image);
    if (!moduleSize) return std::nullopt;

    int top = leftTopBlack[1];
    const int bottom = rightBottomBlack[1];
    int left = leftTopBlack[0];
    int right = rightBottomBlack[0];
    if (left >= right || top >= bottom) return std::nullopt;

    // Take the symbol as square, as wide as it is high.
    if (bottom - top != right - left) right = left + (bottom - top);

    const int matrixWidth = roundHalfEven(static_cast<float>(right - left + 1) / *moduleSize);
    const int matrixHeight = roundHalfEven(static_cast<float>(bottom - top + 1) / *moduleSize);
    if (matrixWidth <= 0 || matrixHeight <= 0) return std::nullopt;
    if (matrixHeight != matrixWidth) return std::nullopt;

    // Sample in the middle of each module, but keep the last module inside the symbol.
    const int nudge = TMathUtils::saturatingTrunc(*moduleSize / 2.0f);
    top += nudge;
    left += nudge;
    const int nudgedTooFarRight =
        left + TMathUtils::saturatingTrunc(static_cast<float>(matrixWidth - 1) * *moduleSize) - right;
    if (nudgedTooFarRight > 0) {
        if (nudgedTooFarRight > nudge) return std::nullopt;
        left -= nudgedTooFarRight;
    }
    const int nudgedTooFarDown =
        top + TMathUtils::saturatingTrunc(static_cast<float>(matrixHeight - 1) * *moduleSize) - bottom;
    if (nudgedTooFarDown > 0) {
        if (nudgedTooFarDown > nudge) return std::nullopt;
        top -= nudgedTooFarDown;
    }

    TBitMatrix bits(matrixWidth, matrixHeight);
    for (int y = 0; y < matrixHeight; ++y) {
        const int iOffset = top + TMathUtils::saturatingTrunc(static_cast<float>(y) * *moduleSize);
        for (int x = 0; x < matrixWidth; ++x)
            if (image.getBit(left + TMathUtils::saturatingTrunc(static_cast<float>(x) * *moduleSize), iOffset))
                bits.setBit(x, y, true);
    }
    return bits;
}

std::optional<float> TDetector::pureModuleSize(int leftTopX, int leftTopY, const TBitMatrix& image) {
    const int height = image.height();
    const int width = image.width();
    int x = leftTopX;
    int y = leftTopY;
    // Down the diagonal through the top-left finder pattern: five colour changes cross its 7 modules.
    bool inBlack = true;
    int transitions = 0;
    while (x < width && y < height) {
        if (inBlack != image.getBit(x, y)) {
            if (++transitions == 5) break;
            inBlack = !inBlack;
        }
        ++x;
        ++y;
    }
    if (x == width || y == height) return std::nullopt;
    return static_cast<float>(x - leftTopX) / 7.0f;
}

} // namespace barcode::qrcode
