#pragma once
// The modules of a MaxiCode symbol read through a placement: the whole grid, or the primary
// message's modules alone. Internal to the MaxiCode reader.

#include <array>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/MaxiCode/MaxiCodeDecoder.h"
#include "barcode/MaxiCode/MaxiCodeGeometry.h"

namespace barcode::maxicode {

// The 33 rows of modules under a placement, one bit each, set = dark.
TBitMatrix sampleGrid(const TBitMatrix& bits, const TPlacement& p, double rowPitch);

// A module of the primary message and the bit of it that the module carries.
struct TPrimaryModule {
    T2 point; // in modules from the bullseye's centre
    int bit;
};

// The primary message's modules and their bits, at a row pitch.
std::vector<TPrimaryModule> primaryModules(double rowPitch);

// The codewords of the primary message alone, as the whole grid would give them (the rest zero).
std::array<int, CODEWORD_COUNT> primaryCodewords(const TBitMatrix& bits, const TPlacement& p,
                                                 const std::vector<TPrimaryModule>& modules);

} // namespace barcode::maxicode
