#pragma once
// Locates a QR symbol in a binarized image by its finder (and alignment) patterns and samples its
// module grid through a perspective transform.

#include <optional>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/DetectorResult.h"
#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/QrCode/Internal/AlignmentPatternFinder.h"
#include "barcode/QrCode/Internal/FinderPatternFinder.h"

namespace barcode::qrcode {

class TDetector {
public:
    explicit TDetector(const TBitMatrix& image) : FImage(image) {}
    virtual ~TDetector() = default;

    const TBitMatrix& image() const { return FImage; }

    // The sampled module grid and the pattern centres (bottom-left, top-left, top-right and the
    // alignment pattern when one was found); nothing when no symbol is found.
    std::optional<TDetectorResult> detect(const THints* hints = nullptr);

    // The module size in pixels, from the finder patterns' widths along the two sides.
    virtual float averageModuleSize(const TFinderPattern& topLeft, const TFinderPattern& topRight,
                                    const TFinderPattern& bottomLeft);
    virtual std::optional<TDetectorResult> detectFromFinderPatterns(const TFinderPatternInfo& info);

    // Modules per side from the finder distances, adjusted to 1 mod 4 when it is 0 or 2 mod 4.
    static int symbolDimension(const TResultPoint& topLeft, const TResultPoint& topRight,
                               const TResultPoint& bottomLeft, float moduleSize);
    // Module space (finder centres at 3.5 modules from the corners) to image space.
    static TPerspectiveTransform buildTransform(const TResultPoint& topLeft, const TResultPoint& topRight,
                                                const TResultPoint& bottomLeft,
                                                const std::optional<TAlignmentPattern>& alignmentPattern,
                                                int dimension);

    // The module grid of an image that shows one upright, unrotated symbol on a light background only;
    // nothing when its size cannot be measured.
    static std::optional<TBitMatrix> extractPureMatrix(const TBitMatrix& image);

private:
    float moduleSizeAlong(const TResultPoint& pattern, const TResultPoint& otherPattern) const;
    float spanBothDirections(int fromX, int fromY, int toX, int toY) const;
    float spanOneDirection(int fromX, int fromY, int toX, int toY) const;
    std::optional<TAlignmentPattern> searchAlignmentNear(float overallEstModuleSize, int estAlignmentX,
                                                         int estAlignmentY, float allowanceFactor) const;
    static std::optional<float> pureModuleSize(int leftTopX, int leftTopY, const TBitMatrix& image);

    const TBitMatrix& FImage;
    TResultPointCallback FResultPointCallback;
};

} // namespace barcode::qrcode
