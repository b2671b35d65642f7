// Reads the codewords along one line of a PDF417 symbol's row: finds the opening pattern, then
// takes the elements codeword by codeword, each looked up in the clusters, until the closing one.
#include "barcode/Pdf417/Pdf417LineRead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "barcode/Pdf417/Pdf417Patterns.h"

namespace barcode::pdf417 {

// Turns run widths along one line into codewords, each step handing on to the next. readLine walks
// the runs eight elements at a time, patternFromWidths snaps eight widths to a 17-module bit
// pattern, and lookupAnyCluster finds which cluster holds it. A failure at either lower step comes
// back as pattern 0 or cluster -1, and readLine keeps that as an unread slot, so later codewords
// hold their column numbers. The module size is updated along the way to follow a change of scale.
uint32_t patternFromWidths(std::span<const float, 8> widths) {
    float total = 0;
    for (float w : widths) {
        if (!(w > 0)) return 0;
        total += w;
    }
    uint32_t pattern = 0;
    float cumulative = 0;
    int previous = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        cumulative += widths[i];
        // Boundaries are rounded, not single widths, so rounding errors do not add up. Eight equal
        // widths are 2.125 modules each: rounded singly they would make 16, but the boundaries 2,
        // 4, 6, 9, 11, 13, 15, 17 fill all 17.
        const int boundary = i == 7 ? 17 : static_cast<int>(std::lround(cumulative * 17.0F / total));
        const int modules = boundary - previous;
        if (modules < 1 || modules > 6) return 0;
        for (int j = 0; j < modules; ++j) pattern = (pattern << 1) | ((i & 1) == 0 ? 1u : 0u);
        previous = boundary;
    }
    return pattern;
}

TClusteredCodeword lookupAnyCluster(uint32_t pattern) {
    if (pattern == 0) return {};
    for (int cluster : {0, 3, 6}) {
        const int value = codewordOf(cluster, pattern);
        if (value >= 0) return {cluster, value};
    }
    return {};
}

namespace locator {

namespace {

// At 30 columns the two row indicators and the data take slots 0 to 31, so the closing pattern is
// still tested at slot 32.
constexpr int kMaxSlots = kMaxColumns + 3;

} // namespace

TLineRead readLine(const TRuns& runs, float startSample, float moduleSamples, bool fromStop) {
    TLineRead read;
    const int n = runs.count();
    const int* opening = fromStop ? kStopReversed : kStart;
    const int openingRuns = fromStop ? 9 : 8;
    const int* closing = fromStop ? kStartReversed : kStop;
    const int closingRuns = fromStop ? 8 : 9;
    // the start pattern's wide bar begins near the expected place
    int k = -1;
    for (int i = 0; i < n; ++i) {
        if (!runs.bar(i)) continue;
        const float b = static_cast<float>(runs.edges[static_cast<std::size_t>(i)]);
        if (b < startSample - 4 * moduleSamples) continue;
        if (b > startSample + 4 * moduleSamples) break;
        float m = 0;
        if (matchesPattern(runs, i, opening, openingRuns, openingRuns + 9, m, 1 / kSample) &&
            m > 0.6F * moduleSamples && m < 1.6F * moduleSamples) {
            k = i;
            moduleSamples = m;
            break;
        }
    }
    if (k < 0) return read;
    k += openingRuns;
    float module = moduleSamples;
    for (int slot = 0; slot < kMaxSlots && k < n; ++slot) {
        float m = 0;
        if (matchesPattern(runs, k, closing, closingRuns, closingRuns + 9, m, 1 / kSample) && m > 0.7F * module &&
            m < 1.4F * module) {
            read.stopAt = slot;
            break;
        }
        const float begin = static_cast<float>(runs.edges[static_cast<std::size_t>(k)]);
        const float expectedEnd = begin + 17 * module;
        // the bar start nearest the expected end of this codeword
        int best = -1;
        float bestDistance = 0;
        for (int j = k + 2; j <= std::min(n, k + 14); j += 2) {
            const float d = std::abs(static_cast<float>(runs.edges[static_cast<std::size_t>(j)]) - expectedEnd);
            if (best < 0 || d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        // Over 4 modules from the expected end the position is lost, so the line ends here with
        // what it has.
        if (best < 0 || bestDistance > 4 * module) break;
        TClusteredCodeword cw;
        if (best - k == 8) {
            std::array<float, 8> widths{};
            // From the stop side a codeword's elements come last first, beginning with a space;
            // reading them backwards puts the bar first again.
            for (int i = 0; i < 8; ++i)
                widths[static_cast<std::size_t>(i)] = static_cast<float>(runs.width(fromStop ? k + 7 - i : k + i));
            cw = lookupAnyCluster(patternFromWidths(widths));
            if (cw.cluster >= 0) {
                const float total = static_cast<float>(runs.edges[static_cast<std::size_t>(best)]) - begin;
                // Only a recognised codeword moves the module size, and by a quarter: from 4, a
                // codeword 85 samples wide (5 per module) gives 4.25.
                module = 0.75F * module + 0.25F * (total / 17);
            }
        }
        read.slots.push_back(cw);
        k = best;
    }
    return read;
}

} // namespace locator

} // namespace barcode::pdf417
