#pragma once
// Finds the three finder patterns of a QR symbol in a binarized image: crossings whose runs are
// dark, light, dark, light, dark in the proportions 1:1:3:1:1, confirmed in three more directions.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::qrcode {

class TFinderPattern : public TResultPoint {
public:
    TFinderPattern() = default;
    TFinderPattern(float posX, float posY, float estimatedModuleSize, int count = 1)
        : TResultPoint(posX, posY), FCount(count), FEstimatedModuleSize(estimatedModuleSize) {}

    int count() const { return FCount; }
    void setCount(int count) { FCount = count; }
    float estimatedModuleSize() const { return FEstimatedModuleSize; }

    // Whether a sighting at row i, column j with the given module size is this pattern again.
    bool isNear(float moduleSize, float i, float j) const;
    // The count-weighted mean of this pattern and a new sighting; this pattern is unchanged.
    TFinderPattern mergedWith(float i, float j, float newModuleSize) const;

private:
    int FCount = 1;
    float FEstimatedModuleSize = 0;
};

struct TFinderPatternHelpers {
    // Orders three patterns as bottom-left, top-left (the corner opposite the longest side), top-right.
    static void orderBestPatterns(std::span<TFinderPattern, 3> patterns) {
        TResultPointHelpers::orderBestPatterns(std::span<TFinderPattern>(patterns));
    }
};

class TFinderPatternInfo {
public:
    // Element 0 is bottom-left, 1 top-left and 2 top-right.
    explicit TFinderPatternInfo(const std::array<TFinderPattern, 3>& patternCenters)
        : FBottomLeft(patternCenters[0]), FTopLeft(patternCenters[1]), FTopRight(patternCenters[2]) {}

    const TFinderPattern& bottomLeft() const { return FBottomLeft; }
    const TFinderPattern& topLeft() const { return FTopLeft; }
    const TFinderPattern& topRight() const { return FTopRight; }

private:
    TFinderPattern FBottomLeft;
    TFinderPattern FTopLeft;
    TFinderPattern FTopRight;
};

class TFinderPatternFinder {
public:
    // `resultPointCallback` (may be empty) is called with each newly recorded candidate.
    explicit TFinderPatternFinder(const TBitMatrix& image, TResultPointCallback resultPointCallback = {});

    // The three best patterns, ordered; nothing when fewer than three candidates were seen.
    // TRY_HARDER scans every third row whatever the image height. QR_FINDER_GEOMETRY looks at every
    // row and takes the three patterns that lie most like a symbol's.
    std::optional<TFinderPatternInfo> find(const THints* hints);

    // Candidates recorded so far, in order of first sighting.
    const std::vector<TFinderPattern>& possibleCenters() const { return FPossibleCenters; }

    // Whether five run lengths (dark, light, dark, light, dark) are in the proportions 1:1:3:1:1.
    static bool isFinderRatio(std::span<const int, 5> stateCount);

private:
    using TStateCount = std::array<int, 5>;

    static float middleFromRunEnd(const TStateCount& stateCount, int end);
    bool confirmCandidate(const TStateCount& stateCount, int i, int j);
    // The five runs of a pattern crossed through (startX, startY) along the direction (dx, dy),
    // and `end`, the step count from the start to the first pixel after the forward runs.
    struct TCrossCheck {
        TStateCount stateCount;
        int end;
    };
    // Counts the centre, light ring and outer ring backwards (each up to maxCount), then
    // forwards (each below maxCount); nothing when a run is too long or the image edge cuts one.
    std::optional<TCrossCheck> crossCheckRuns(int startX, int startY, int dx, int dy, int maxCount) const;
    std::optional<float> verifyColumn(int startI, int centerJ, int maxCount, int originalStateCountTotal) const;
    std::optional<float> verifyRow(int startJ, int centerI, int maxCount, int originalStateCountTotal) const;
    bool verifyDiagonal(int startI, int centerJ, int maxCount, int originalStateCountTotal) const;
    int rowSkipEstimate();
    bool confirmedCentersAgree() const;
    std::optional<std::array<TFinderPattern, 3>> chooseBestThree();
    // The three patterns that lie most like a symbol's finder patterns (module sizes alike, a near
    // right angle between two near equal sides, as many modules apart as a symbol's are); nothing
    // when no three do.
    std::optional<std::array<TFinderPattern, 3>> symbolLikeThree() const;

    const TBitMatrix& FImage;
    std::vector<TFinderPattern> FPossibleCenters;
    bool FHasSkipped = false;
    TResultPointCallback FResultPointCallback;
};

} // namespace barcode::qrcode
