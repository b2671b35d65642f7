// The timing patterns along the edges of an rMQR symbol: the runs each size expects, matched against
// the runs traced, give the symbol's width and height.

#include "barcode/Rmqr/RmqrTiming.h"

#include <algorithm>

#include "barcode/Rmqr/RmqrVersion.h"

namespace barcode::rmqr {

namespace {

// The dark runs down the left column after the finder: single timing modules, three for the
// corner pattern at the end.
std::vector<TSpan> expectedLeftRuns(int height) {
    std::vector<TSpan> runs;
    for (int y = 8; y < height; y += 2) {
        if (y + 3 == height) {
            runs.push_back({y, y + 2});
            break;
        }
        runs.push_back({y, y});
    }
    return runs;
}

} // namespace

std::vector<TSpan> expectedTopRuns(int width) {
    std::vector<TSpan> runs;
    const auto columns = alignmentColumns(width);
    for (int x = 8; x < width; x += 2) {
        const bool merged =
            x + 2 == width - 1 || std::any_of(columns.begin(), columns.end(), [x](int c) { return x == c - 1; });
        runs.push_back({x, merged ? x + 2 : x});
        if (merged) x += 2;
    }
    return runs;
}

std::vector<TSpan> expectedBottomRuns(int width, int height) {
    std::vector<TSpan> runs;
    const auto columns = alignmentColumns(width);
    for (int x = height == 7 ? 8 : 4; x < width - 5; x += 2) {
        const bool merged = std::any_of(columns.begin(), columns.end(), [x](int c) { return x == c - 1; });
        runs.push_back({x, merged ? x + 2 : x});
        if (merged) x += 2;
    }
    runs.push_back({width - 5, width - 1});
    return runs;
}

std::optional<std::vector<const TRun*>> matchRuns(const std::vector<TRun>& runs, const std::vector<TSpan>& expected) {
    std::vector<const TRun*> dark;
    float lightTotal = 0;
    int lightCount = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].dark) {
            dark.push_back(&runs[i]);
        } else if (i + 1 < runs.size()) {
            lightTotal += runs[i].end - runs[i].start;
            ++lightCount;
        }
    }
    if (dark.size() != expected.size() || lightCount == 0) return std::nullopt;
    // Light runs are all one module long.
    const float module = lightTotal / static_cast<float>(lightCount);
    for (size_t i = 0; i < dark.size(); ++i) {
        const float modules = (dark[i]->end - dark[i]->start) / module;
        const int want = expected[i].last - expected[i].first + 1;
        const bool fits = want == 1   ? modules < 2.0f
                          : want == 3 ? modules >= 2.0f && modules < 4.2f
                                      : modules >= 3.8f && modules < 6.5f;
        if (!fits) return std::nullopt;
    }
    return dark;
}

float runModules(const std::vector<TRun>& runs, size_t index, float module) {
    return (runs[index].end - runs[index].start) / module;
}

int measureWidth(const std::vector<TRun>& runs) {
    for (const int width : {27, 43, 59, 77, 99, 139})
        if (matchRuns(runs, expectedTopRuns(width))) return width;
    return 0;
}

int measureHeight(const std::vector<TRun>& runs, float module) {
    // Without timing after the finder the symbol is seven modules high.
    if (runs.size() == 2) return runModules(runs, 0, module) < 8.5f ? 7 : 0;
    for (const int height : {9, 11, 13, 15, 17})
        if (matchRuns(runs, expectedLeftRuns(height))) return height;
    return 0;
}

} // namespace barcode::rmqr
