#pragma once
// Finds rMQR symbols in a black-and-white picture: the 7x7 finder pattern (1:1:3:1:1 on any line
// through its centre), its orientation from the light ring around it, then the timing patterns
// along the top edge and the left edge, which tell the width and the height in modules, and
// the 5x5 sub-finder at the far corner. Four points of the grid give the perspective transform
// that samples the modules.

#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::rmqr {

struct TRmqrCandidate {
    TBitMatrix grid;                  // width x height modules, set = dark
    std::vector<TResultPoint> points; // the four corners of the symbol in the picture
};

// Every symbol-shaped grid found in `image`; at most `maxCandidates`.
std::vector<TRmqrCandidate> detectRmqr(const TBitMatrix& image, size_t maxCandidates = 32);

} // namespace barcode::rmqr
