#pragma once
// Run lengths along the lines the PDF417 locator looks at (rows, columns and diagonals of a view,
// or any line sampled through it) and the test of runs against the start and stop patterns.

#include <cmath>
#include <cstddef>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Pdf417/Pdf417Point.h"

namespace barcode::pdf417::locator {

constexpr int kStart[8] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int kStartReversed[8] = {3, 1, 1, 1, 1, 1, 1, 8};
constexpr int kStop[9] = {7, 1, 1, 3, 1, 1, 1, 2, 1};
constexpr int kStopReversed[9] = {1, 2, 1, 1, 1, 3, 1, 1, 7};
constexpr float kSample = 0.5F; // pixels between two samples along a row's line

// Run lengths of one line: run k spans [edges[k], edges[k+1]); run 0 has colour `firstBar`.
struct TRuns {
    std::vector<int> edges;
    bool firstBar = false;
    int count() const { return static_cast<int>(edges.size()) - 1; }
    bool bar(int k) const { return ((k & 1) == 0) == firstBar; }
    int width(int k) const { return edges[static_cast<std::size_t>(k) + 1] - edges[static_cast<std::size_t>(k)]; }
};

// Whether runs [k, k+n) have the widths `expected` (in modules) at one scale; the module size.
// `pixel` is one pixel in the runs' unit: small modules are measured to a pixel at best.
inline bool matchesPattern(const TRuns& runs, int k, const int* expected, int n, int modules, float& module,
                           float pixel = 1) {
    if (k < 0 || k + n > runs.count()) return false;
    const int total =
        runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(n)] - runs.edges[static_cast<std::size_t>(k)];
    module = static_cast<float>(total) / static_cast<float>(modules);
    if (module < 0.6F) return false;
    for (int i = 0; i < n; ++i) {
        const float w = static_cast<float>(runs.width(k + i)) / module;
        const float e = static_cast<float>(expected[i]);
        if (std::abs(w - e) > 0.5F + 0.12F * e + 0.6F * pixel / module) return false;
    }
    return true;
}

// Runs of image row y, found word by word.
void rowRuns(const TBitMatrix& image, int y, TRuns& runs);

// Runs of the columns x = first, first + step, ...: the rows are read word by word once, and only
// the words where a scanned column changes colour cost more.
void columnRuns(const TBitMatrix& image, int first, int step, float density, std::vector<TRuns>& columns);

// Runs of the diagonals x - y = c (`anti`: x + y = c) for c = first, first + step, ..., from
// their top ends downwards, outside light. Like the columns, the rows are read word by word once:
// a diagonal changes colour where a row differs from the row above moved by one pixel.
void diagonalRuns(const TBitMatrix& image, bool anti, int first, int step, float density,
                  std::vector<TRuns>& diagonals);

// Samples one line of the image into runs, `kSample` pixels apart; outside the image is light.
void lineRuns(const TBitMatrix& image, TPoint from, TPoint to, TRuns& runs);

} // namespace barcode::pdf417::locator
