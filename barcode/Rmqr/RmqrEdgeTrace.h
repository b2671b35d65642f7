#pragma once
// The walk along an edge row or column of an rMQR symbol. Internal to the rMQR detector.

#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Rmqr/RmqrGeometry.h"

namespace barcode::rmqr {

// One run met walking along an edge of the symbol, in pixels from the start, and the middle of
// the run in the picture (moved onto the row's centre line by the outer edge when dark).
struct TRun {
    bool dark;
    float start;
    float end;
    TVec middle;
};

// The runs met along an edge, and the line they were met on.
struct TTrace {
    std::vector<TRun> runs;
    TVec origin;    // the corner module's centre, moved onto the line by the edge
    TVec direction; // unit vector of the line walked, as corrected on the way
};

// Walks the centre line of the outermost row (or column) of modules from the centre of the
// corner module `origin` along `along` (one module), keeping to the line by the edge between the
// dark modules and the light quiet zone (outward = `outward`). The runs up to the quiet zone;
// none when the walk finds no quiet zone within `maxModules`.
TTrace traceEdge(const TBitMatrix& image, TVec origin, TVec along, TVec outward, int maxModules);

} // namespace barcode::rmqr
