// The turn search of the MaxiCode locator: the orientation modules scored at every degree, both
// mirrorings and fifteen scales, and the middles of the runs of best scores.

#include "barcode/MaxiCode/MaxiCodeTurns.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace barcode::maxicode {

namespace {

// The orientation modules: row, column, dark.
struct TFixedModule {
    int row;
    int column;
    bool dark;
};
// Dark and light modules are mixed, 11 to 7, so an evenly dark or evenly light area falls well
// short of the 16 matches required below.
constexpr std::array<TFixedModule, 18> ORIENTATION = {{{9, 10, true},
                                                       {9, 11, true},
                                                       {10, 11, true},
                                                       {9, 16, false},
                                                       {9, 17, false},
                                                       {10, 17, false},
                                                       {15, 7, true},
                                                       {16, 7, false},
                                                       {16, 8, true},
                                                       {16, 20, true},
                                                       {16, 21, false},
                                                       {17, 20, true},
                                                       {22, 10, true},
                                                       {23, 10, true},
                                                       {22, 11, false},
                                                       {22, 17, true},
                                                       {23, 17, true},
                                                       {23, 16, false}}};

} // namespace

// Works in two passes, because the runs can only be told once the best score over all scales and
// mirrorings is known. The result is empty when no placement reaches 16 matches.
std::vector<TTurn> findTurns(const TBitMatrix& bits, const TPose& pose) {
    constexpr int STEPS = 360;
    constexpr int SCALE_STEPS = 15;
    std::vector<TTurn> turns;
    // One block of 360 angles per scale and mirroring: scale 2, mirrored, angle 10 is at (2 * 2 +
    // 1) * 360 + 10 = 1810.
    std::vector<int> scores(idx(SCALE_STEPS * 2 * STEPS));
    std::array<T2, ORIENTATION.size()> points{};
    // Grid points are the same for every turn, so they are worked out once, at the first row pitch
    // only.
    for (size_t i = 0; i < ORIENTATION.size(); ++i)
        points[i] = gridPoint(ORIENTATION[i].row, ORIENTATION[i].column, ROW_PITCHES[0]);
    int best = 0;
    for (int si = 0; si < SCALE_STEPS; ++si)
        for (int mirror = 0; mirror < 2; ++mirror)
            for (int k = 0; k < STEPS; ++k) {
                const TPlacement p = place(pose, 2 * std::numbers::pi * k / STEPS, mirror == 1, 0.76 + 0.04 * si);
                // Only scores of 16 and more count: the count stops at the third miss.
                int misses = 0;
                // The miss is counted only on a mismatch, since && evaluates its right side last.
                // A stored 15 therefore means 15 or fewer.
                for (size_t i = 0; i < ORIENTATION.size(); ++i)
                    if (sample(bits, p.map(points[i].x, points[i].y)) != ORIENTATION[i].dark && ++misses > 2) break;
                const int score = static_cast<int>(ORIENTATION.size()) - misses;
                scores[idx((si * 2 + mirror) * STEPS + k)] = score;
                best = std::max(best, score);
            }
    if (best < 16) return turns;
    for (int si = 0; si < SCALE_STEPS; ++si)
        for (int mirror = 0; mirror < 2; ++mirror) {
            const int* s = scores.data() + idx((si * 2 + mirror) * STEPS);
            // Runs of the best score, taken circularly from a place below it.
            int start = -1;
            // Starting below the best keeps a run that crosses from 359 to 0 degrees in one piece.
            for (int k = 0; k < STEPS; ++k)
                if (s[k] < best) {
                    start = k;
                    break;
                }
            if (start < 0) continue; // every angle scores alike: no turn to tell
            int runBegin = -1;
            // The last step comes back to the starting angle, which closes a run still open there.
            for (int i = 1; i <= STEPS; ++i) {
                const int k = (start + i) % STEPS;
                const bool top = s[k] == best && i < STEPS;
                if (top && runBegin < 0) runBegin = i;
                if (!top && runBegin >= 0) {
                    // The run covers steps runBegin to i - 1. With best scores at 358, 359, 0 and
                    // 1, start is 2, the run is steps 356 to 359 and the middle is 359.5. The
                    // middle can pass 360, so the angle can exceed a full turn.
                    const double middle = start + (runBegin + i - 1) / 2.0;
                    turns.push_back(
                        {2 * std::numbers::pi * middle / STEPS, mirror == 1, 0.76 + 0.04 * si, i - runBegin});
                    runBegin = -1;
                }
            }
        }
    // Equal runs keep the scan order, smaller scales first, which decides who stays among the
    // four.
    std::stable_sort(turns.begin(), turns.end(), [](const TTurn& a, const TTurn& b) { return a.run > b.run; });
    if (turns.size() > 4) turns.resize(4);
    return turns;
}

} // namespace barcode::maxicode
