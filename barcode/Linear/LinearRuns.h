#pragma once
// What the older linear symbologies share: a row as run lengths, worked out once per row for all
// of them; the narrow and wide widths of two-width symbologies, judged over the whole symbol; and
// the light quiet zones beside a symbol's outer bars.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "barcode/Common/BitArray.h"

namespace barcode::linear {

// A row as runs: widths[0] is light (possibly empty), then dark and light in turn, so bars are the
// odd runs; offsets[i] is where run i starts, offsets.back() the row's size.
struct TRuns {
    std::vector<int> widths;
    std::vector<int> offsets;

    void read(const TBitArray& row);
    size_t size() const { return widths.size(); }
    // The light run before bar `bar` and after bar `last` (0 past the row's ends).
    int before(size_t bar) const { return bar > 0 ? widths[bar - 1] : 0; }
    int after(size_t last) const { return last + 1 < widths.size() ? widths[last + 1] : 0; }
};

// The runs of the last row asked for: the readers of one line share them.
class TRunsCache {
public:
    const TRuns& runsOf(const TBitArray& row);

private:
    int FSize = -1;
    std::vector<uint32_t> FBits;
    TRuns FRuns;
};

// A symbol found along a row: its text, its bars from run `first` to run `last` (both bars).
struct TLinearRead {
    std::string text;
    size_t first = 0, last = 0;
};

// How strictly a two-width symbol's widths must fit.
struct TWidthRule {
    double minRatio, maxRatio; // wide over narrow, after ink spread is taken out
    double margin;             // every element this share of the narrow-wide difference from the middle
};

// True when the elements, each marked narrow (0) or wide (1), fit one narrow and one wide width
// for bars and one for spaces: the ratio within the rule, every element on its side of the middle
// between narrow and wide. `module` receives the narrow width (ink spread taken out).
bool twoWidthsFit(std::span<const int> widths, std::span<const uint8_t> wide, const TWidthRule& rule, double& module);

// Light of at least `modules` narrow widths before the first bar and after the last one.
bool quietZones(const TRuns& runs, size_t first, size_t last, double module, double modules);

// The indices of the two widest of five widths, or nothing when the second is not clearly wider
// (by `ratio`) than the third.
std::optional<std::pair<int, int>> twoWidest(std::span<const int> widths, double ratio);

} // namespace barcode::linear
