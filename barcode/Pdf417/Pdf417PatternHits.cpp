// Scans a view's rows, columns and diagonals for the PDF417 start and stop patterns, read either
// way, and sorts the sightings by pattern, line direction and reading direction.
#include "barcode/Pdf417/Pdf417PatternHits.h"

#include <algorithm>
#include <cstddef>

#include "barcode/Pdf417/Pdf417Runs.h"

namespace barcode::pdf417::locator {

namespace {

constexpr std::size_t kMaxHits = 20000;

// Every start and stop pattern on one line's runs; `at` turns a run position into a point.
template <typename At>
void findHits(const TRuns& runs, int line, int orientation, At at, THitGroups& groups) {
    const int n = runs.count();
    float m = 0;
    for (int k = 0; k < n; ++k) {
        if (groups.total >= kMaxHits) return;
        const int w = runs.width(k);
        if (runs.bar(k)) {
            // start: a wide bar after a quiet zone, then thin elements
            if (k + 8 <= n && k >= 1 && runs.width(k + 1) * 3 < w && matchesPattern(runs, k, kStart, 8, 17, m) &&
                static_cast<float>(runs.width(k - 1)) >= 1.5F * m) {
                groups.hits[0][orientation][0].push_back(
                    {at(runs.edges[static_cast<std::size_t>(k)]),
                     at(runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(8)]), m, line});
                ++groups.total;
            }
            // stop: a wide bar, then thin elements, ending in a bar before a quiet zone
            if (k + 9 < n && runs.width(k + 1) * 3 < w && matchesPattern(runs, k, kStop, 9, 18, m) &&
                static_cast<float>(runs.width(k + 9)) >= 1.5F * m) {
                groups.hits[1][orientation][0].push_back(
                    {at(runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(9)]),
                     at(runs.edges[static_cast<std::size_t>(k)]), m, line});
                ++groups.total;
            }
            // the stop pattern read backwards: a thin bar after a quiet zone, ending in a wide bar
            if (k >= 1 && k + 9 <= n && runs.width(k + 8) > 3 * w && matchesPattern(runs, k, kStopReversed, 9, 18, m) &&
                static_cast<float>(runs.width(k - 1)) >= 1.5F * m) {
                groups.hits[1][orientation][1].push_back(
                    {at(runs.edges[static_cast<std::size_t>(k)]),
                     at(runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(9)]), m, line});
                ++groups.total;
            }
        } else if (k + 8 < n && runs.width(k + 7) > 3 * runs.width(k + 6)) {
            // the start pattern read backwards ends in the wide bar before a quiet zone
            if (matchesPattern(runs, k, kStartReversed, 8, 17, m) &&
                static_cast<float>(runs.width(k + 8)) >= 1.5F * m) {
                groups.hits[0][orientation][1].push_back(
                    {at(runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(8)]),
                     at(runs.edges[static_cast<std::size_t>(k)]), m, line});
                ++groups.total;
            }
        }
    }
}

} // namespace

THitGroups findPatternHits(const TBitMatrix& image, int step) {
    const int width = image.width();
    const int height = image.height();
    THitGroups groups;
    TRuns runs;
    // colour changes per pixel along the rows, to size the other lines' storage at once
    long changes = 0;
    long scanned = 0;
    for (int y = step / 2; y < height; y += step) {
        rowRuns(image, y, runs);
        changes += runs.count();
        scanned += width;
        findHits(
            runs, y, 0,
            [y](int x) {
                return TPoint{static_cast<float>(x), static_cast<float>(y) + 0.5F};
            },
            groups);
    }
    std::vector<TRuns> columns;
    const float density =
        std::min(1.0F, 1.3F * static_cast<float>(changes) / static_cast<float>(std::max(1L, scanned)));
    columnRuns(image, step / 2, step, density, columns);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int x = step / 2 + static_cast<int>(i) * step;
        findHits(
            columns[i], x, 1,
            [x](int y) {
                return TPoint{static_cast<float>(x) + 0.5F, static_cast<float>(y)};
            },
            groups);
    }
    // diagonals, for flat symbols turned by about 45 degrees that no row or column crosses whole
    const int diagonalStep = 3 * step;
    for (int anti = 0; anti < 2; ++anti) {
        const int first = (anti ? 0 : -(height - 1)) + diagonalStep / 2;
        std::vector<TRuns> diagonals;
        diagonalRuns(image, anti != 0, first, diagonalStep, density, diagonals);
        for (std::size_t i = 0; i < diagonals.size(); ++i) {
            const int c = first + static_cast<int>(i) * diagonalStep;
            // the corner before the diagonal's pixel k
            const int y0 = anti ? std::max(0, c - (width - 1)) : std::max(0, -c);
            const TPoint origin = anti ? TPoint{static_cast<float>(c - y0 + 1), static_cast<float>(y0)}
                                       : TPoint{static_cast<float>(c + y0), static_cast<float>(y0)};
            const float dx = anti ? -1.0F : 1.0F;
            findHits(
                diagonals[i], c, 2 + anti,
                [origin, dx](int k) {
                    return TPoint{origin.x + dx * static_cast<float>(k), origin.y + static_cast<float>(k)};
                },
                groups);
        }
    }
    return groups;
}

} // namespace barcode::pdf417::locator
