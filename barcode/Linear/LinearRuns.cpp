/*
 * Turns a row of pixels into run lengths and supplies the width tests that the symbol readers
 * build on. A two-width reader marks each element narrow or wide and passes the marks to
 * twoWidthsFit; the module it computes is the unit quietZones then measures in, so the two are
 * called in that order. TRunsCache keeps the runs of one row at a time.
 */
#include "barcode/Linear/LinearRuns.h"

#include <algorithm>
#include <array>

#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode::linear {

void TRuns::read(const TBitArray& row) {
    splitRuns(row, widths, offsets);
    if (widths.empty()) { // an empty row: one empty light run
        offsets.push_back(0);
        widths.push_back(0);
    }
    // The extra entry closes the last run, so run i spans offsets[i] to offsets[i + 1].
    offsets.push_back(row.size());
}

const TRuns& TRunsCache::runsOf(const TBitArray& row) {
    // Rows of different lengths can hold equal words, so the size is compared too. The initial
    // FSize of -1 matches no row and forces the first read. A call with another row overwrites the
    // runs behind a reference returned earlier.
    if (row.size() != FSize || row.bits() != FBits) {
        FSize = row.size();
        FBits = row.bits();
        FRuns.read(row);
    }
    return FRuns;
}

bool twoWidthsFit(std::span<const int> widths, std::span<const uint8_t> wide, const TWidthRule& rule, double& module) {
    // Totals by kind: narrow bar, wide bar, narrow space, wide space (bars are the even elements).
    std::array<double, 4> sum{};
    std::array<int, 4> count{};
    for (size_t i = 0; i < widths.size(); ++i) {
        const size_t kind = (i % 2 == 0 ? 0 : 2) + (wide[i] != 0 ? 1 : 0);
        sum[kind] += widths[i];
        ++count[kind];
    }
    if (count[0] == 0 || count[1] == 0 || count[2] == 0) return false;
    const double nb = sum[0] / count[0], wb = sum[1] / count[1], ns = sum[2] / count[2];
    // Ink spread widens bars and narrows spaces alike: their mean is the printed narrow width.
    module = (nb + ns) / 2;
    // Narrow and wide bars of 3 and 7 with narrow spaces of 1 give module 2, difference 4 and
    // ratio 3.
    const double difference = wb - nb;
    if (!(module > 0) || !(difference > 0)) return false;
    const double ratio = (module + difference) / module;
    if (ratio < rule.minRatio || ratio > rule.maxRatio) return false;
    // Wide spaces may be missing, as in symbols whose data lies in the bars alone; the bars'
    // difference then stands in for theirs.
    const double ws = count[3] > 0 ? sum[3] / count[3] : ns + difference;
    if (count[3] > 0 && !(ws - ns >= 0.6 * difference && ws - ns <= 1.6 * difference)) return false;
    const double barSplit = (nb + wb) / 2, spaceSplit = (ns + ws) / 2;
    const double barMargin = rule.margin * (wb - nb), spaceMargin = rule.margin * (ws - ns);
    for (size_t i = 0; i < widths.size(); ++i) {
        const bool bar = i % 2 == 0;
        const double split = bar ? barSplit : spaceSplit, margin = bar ? barMargin : spaceMargin;
        const double w = widths[i];
        // With bars of 3 and 7 and a margin of 0.1 the split is 5: a narrow bar may reach 4.6, a
        // wide one needs 5.4.
        if (wide[i] != 0 ? w < split + margin : w > split - margin) return false;
    }
    return true;
}

bool quietZones(const TRuns& runs, size_t first, size_t last, double module, double modules) {
    const double quiet = modules * module;
    return runs.before(first) >= quiet && runs.after(last) >= quiet;
}

std::optional<std::pair<int, int>> twoWidest(std::span<const int> widths, double ratio) {
    std::array<int, 5> order{0, 1, 2, 3, 4};
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return widths[static_cast<size_t>(a)] > widths[static_cast<size_t>(b)]; });
    const int second = widths[static_cast<size_t>(order[1])], third = widths[static_cast<size_t>(order[2])];
    // Widths 2, 6, 2, 5, 2 with ratio 1.5 pass, as 5 >= 3, and give the indices 1 and 3.
    if (!(second >= ratio * third)) return std::nullopt;
    return std::pair{std::min(order[0], order[1]), std::max(order[0], order[1])};
}

} // namespace barcode::linear
