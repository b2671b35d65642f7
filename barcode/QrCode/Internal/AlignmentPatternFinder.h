#pragma once
// Finds an alignment pattern (light, dark, light runs of one module across its centre) inside a
// window of the binarized image, where the detector expects the bottom-right one.

#include <array>
#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::qrcode {

class TAlignmentPattern : public TResultPoint {
public:
    TAlignmentPattern(float posX, float posY, float estimatedModuleSize)
        : TResultPoint(posX, posY), FEstimatedModuleSize(estimatedModuleSize) {}

    float estimatedModuleSize() const { return FEstimatedModuleSize; }
    // Whether a sighting at row i, column j with the given module size is this pattern again.
    bool isNear(float moduleSize, float i, float j) const;
    // The plain average of this pattern and a new sighting.
    TAlignmentPattern mergedWith(float i, float j, float newModuleSize) const;

private:
    float FEstimatedModuleSize;
};

class TAlignmentPatternFinder {
public:
    // Searches the window of `width` x `height` pixels at (startX, startY) for a pattern of `moduleSize`.
    TAlignmentPatternFinder(const TBitMatrix& image, int startX, int startY, int width, int height, float moduleSize,
                            TResultPointCallback resultPointCallback = {});

    // A pattern seen twice, else the first one seen once, else nothing.
    std::optional<TAlignmentPattern> find();

private:
    using TStateCount = std::array<int, 3>;

    bool isAlignmentRatio(const TStateCount& stateCount) const;
    static float middleFromRunEnd(const TStateCount& stateCount, int end);
    std::optional<TAlignmentPattern> confirmAlignmentCandidate(const TStateCount& stateCount, int i, int j);
    std::optional<float> verifyAlignmentColumn(int startI, int centerJ, int maxCount,
                                               int originalStateCountTotal) const;

    const TBitMatrix& FImage;
    std::vector<TAlignmentPattern> FPossibleCenters;
    int FStartX;
    int FStartY;
    int FWidth;
    int FHeight;
    float FModuleSize;
    TResultPointCallback FResultPointCallback;
};

} // namespace barcode::qrcode
