#pragma once
// Finds Micro QR symbols in a black-and-white view: the single finder pattern (dark 7 x 7 ring
// around a 3 x 3 square), its four corners, which of them is the symbol's outer corner (the two
// timing patterns leave from the finder's sides next to it), the module count (where the timing
// patterns end) and the perspective transform that samples the module grid.

#include <array>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::microqr {

// A finder-pattern centre seen on a row and confirmed across it.
struct TFinderCandidate {
    float x = 0;
    float y = 0;
    float moduleSize = 0;
    int hits = 0;
};

// A sampled grid to try, outer corner first (finder at the top left), and where it lies.
struct TGridCandidate {
    TBitMatrix grid;
    std::array<TResultPoint, 4> corners; // (0, 0), (N, 0), (N, N), (0, N) in module units
};

class TDetector {
public:
    explicit TDetector(const TBitMatrix& image) : FImage(image) {}

    // Finder candidates, the most often seen first, at most `maxCount`.
    std::vector<TFinderCandidate> findFinders(int maxCount) const;
    // The grids worth decoding around one finder, the likeliest first; empty when it is no Micro
    // QR finder (no timing patterns, no quiet zone, a size that is none of 11, 13, 15, 17).
    std::vector<TGridCandidate> gridsAround(const TFinderCandidate& finder) const;

private:
    const TBitMatrix& FImage;
};

} // namespace barcode::microqr
