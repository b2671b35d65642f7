#pragma once
// The turn of a MaxiCode symbol: the turns, mirrorings and scales of its grid around the bullseye
// at which the orientation modules match. Internal to the MaxiCode reader.

#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/MaxiCode/MaxiCodeGeometry.h"

namespace barcode::maxicode {

// The turns (and mirroring) and scales at which the orientation modules all or nearly all match:
// the middle of each run of best-scoring angles. The bullseye's size relative to the modules varies
// between printers, so scales from 0.76 to 1.32 of the rings' measure are searched.
struct TTurn {
    double angle;
    bool mirrored;
    double scale;
    int run; // how many angle steps scored best together: longer is surer
};

std::vector<TTurn> findTurns(const TBitMatrix& bits, const TPose& pose);

} // namespace barcode::maxicode
