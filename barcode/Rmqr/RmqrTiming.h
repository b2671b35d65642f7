#pragma once
// The timing patterns along the edges of an rMQR symbol: the dark runs expected along each edge,
// and the width and height they tell. Internal to the rMQR detector.

#include <cstddef>
#include <optional>
#include <vector>

#include "barcode/Rmqr/RmqrEdgeTrace.h"

namespace barcode::rmqr {

// The modules (first and last, along the edge) of one dark run of an edge row or column.
struct TSpan {
    int first;
    int last;
};

// The dark runs along the top row after the finder's own: single timing modules, three for an
// alignment pattern and for the corner pattern at the end.
std::vector<TSpan> expectedTopRuns(int width);

// The same along the bottom row after the corner pattern (or the finder in a symbol seven
// modules high), ending with the five modules of the sub-finder.
std::vector<TSpan> expectedBottomRuns(int width, int height);

// The dark runs after the first, when they are the expected ones in number and length.
std::optional<std::vector<const TRun*>> matchRuns(const std::vector<TRun>& runs, const std::vector<TSpan>& expected);

// The length of run `index` in modules of `module` pixels.
float runModules(const std::vector<TRun>& runs, size_t index, float module);

// The width in modules that the runs along the top edge tell; 0 when they fit none.
int measureWidth(const std::vector<TRun>& runs);

// The height in modules that the runs down the left edge tell; 0 when they fit none.
int measureHeight(const std::vector<TRun>& runs, float module);

} // namespace barcode::rmqr
