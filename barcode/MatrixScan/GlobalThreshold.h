#pragma once
// The second black-and-white version of a view: one threshold for the whole of it.

#include <cstdint>
#include <vector>

#include "barcode/Common/BitMatrix.h"

namespace barcode::matrixscan {

// Black where darker than the threshold that best splits the picture's histogram in two.
TBitMatrix globalThreshold(const std::vector<uint8_t>& grey, int width, int height);

} // namespace barcode::matrixscan
