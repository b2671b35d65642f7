#pragma once
// Finds PDF417 symbols (and compact ones) in a black-and-white view and reads their codeword
// matrices. Every row of a symbol begins with the same start pattern (bar 8, then 1 1 1 1 1 1 3
// modules) and ends with the same stop pattern (7 1 1 3 1 1 1 2 1; a single bar in a compact
// symbol), so the start and stop columns are straight edges that any line crossing them shows
// at one scale. Horizontal and vertical lines find pieces of these edges; each edge then gives
// the lines along the symbol's rows, read codeword by codeword. A codeword's pattern names its
// cluster and so its row modulo 3; the row indicators tell the row itself and the symbol's rows,
// columns and error-correction level. Several lines cross each row and vote.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::pdf417 {

// One symbol's codewords as the lines read them.
struct TPdf417Matrix {
    std::vector<int> codewords; // rows x columns, reading order, 0 for an erasure
    std::vector<int> erasures;  // indices of the codewords no line read with confidence
    int rows = 0;
    int columns = 0;
    int ecLevel = 0;
    bool compact = false;
    std::array<TResultPoint, 4> corners; // top-left, top-right, bottom-right, bottom-left as it reads
};

// The 17-module pattern (first module most significant, set = bar) of one codeword from the
// widths of its 8 elements (bar first) measured in any unit; 0 when the widths do not make one
// (an element rounds to no module or to more than 6).
uint32_t patternFromWidths(std::span<const float, 8> widths);

// The codeword of a pattern and its cluster (0, 3 or 6) in whichever cluster holds it.
struct TClusteredCodeword {
    int cluster = -1;
    int value = -1;
};
TClusteredCodeword lookupAnyCluster(uint32_t pattern);

// Every symbol matrix found in `image`. `accept` is asked about each candidate (it decodes it)
// and says whether it was a symbol; a candidate taken marks its area so that other sightings of
// the same symbol are not tried again.
void locatePdf417(const TBitMatrix& image, const std::function<bool(const TPdf417Matrix&)>& accept);

} // namespace barcode::pdf417
