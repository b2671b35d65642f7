#pragma once
// Sightings of the PDF417 start and stop patterns on the rows, columns and diagonals of a view.

#include <cstddef>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Pdf417/Pdf417Point.h"

namespace barcode::pdf417::locator {

// A sighting of a start or stop pattern on one scan line.
struct THit {
    TPoint outer; // the symbol's outside edge of the pattern
    TPoint inner; // the edge towards the codewords
    float module = 0;
    int line = 0;
};

enum class TKind { Start, Stop };

struct THitGroups {
    // [kind][orientation: 0 horizontal, 1 vertical, 2 and 3 diagonal][reversed]
    std::vector<THit> hits[2][4][2];
    std::size_t total = 0;
};

// Every start and stop pattern on every `step`-th row and column of `image` and on its diagonals.
THitGroups findPatternHits(const TBitMatrix& image, int step);

} // namespace barcode::pdf417::locator
