// The core around an Aztec bullseye: the perspective of its rings, compact or full-range, the turn
// and mirroring from the orientation marks, and the mode message read at the turns they allow.

#include <algorithm>
#include <cmath>

#include "barcode/Aztec/AztecLocator.h"
#include "barcode/Aztec/AztecPixels.h"
#include "barcode/Aztec/AztecRingFit.h"

namespace barcode::aztec {

namespace {

// One module of the orientation ring: its place counted from the core's centre module, and its
// colour in an upright symbol, 1 dark or 0 light.
struct TMark {
    int u;
    int v;
    int dark;
};

// Three modules at each corner of ring r. Going round from (-r, -r) by (r, -r) and (r, r) to (-r,
// r), the corners hold 3, 2, 1 and 0 dark modules, so no turn or mirroring maps the pattern onto
// itself.
std::array<TMark, 12> orientationMarks(int r) {
    return {{{-r, -r, 1},
             {-r + 1, -r, 1},
             {-r, -r + 1, 1},
             {r, -r, 1},
             {r, -r + 1, 1},
             {r - 1, -r, 0},
             {r, r - 1, 1},
             {r, r, 0},
             {r - 1, r, 0},
             {-r, r, 0},
             {-r + 1, r, 0},
             {-r, r - 1, 0}}};
}

// The eight ways a symbol can lie: upright (u, v) is seen at (a u + b v, c u + d v).
constexpr std::array<std::array<int, 4>, 8> SYMMETRIES{{{1, 0, 0, 1},
                                                        {0, -1, 1, 0},
                                                        {-1, 0, 0, -1},
                                                        {0, 1, -1, 0},
                                                        {-1, 0, 0, 1},
                                                        {0, 1, 1, 0},
                                                        {1, 0, 0, -1},
                                                        {0, -1, -1, 0}}};

} // namespace

std::optional<TAztecCore> readCore(const TBitMatrix& image, const TBullseyeCentre& centre, bool rune) {
    // Written as a negated range so that a NaN module size is rejected too.
    if (!(centre.module >= 1 && centre.module < 4096)) return std::nullopt;
    if (pixelAt(image, centre.x, centre.y) != 1) return std::nullopt;
    const auto rays = castRays(image, centre.x, centre.y, centre.module);
    auto fitted = fitRings(rays, 4, centre.x, centre.y, centre.module);
    if (!fitted || ringMismatches(image, *fitted, 0, 4) > 6) return std::nullopt;
    bool compact = true;
    int rings = 4;
    // Rings up to 4 are common to both kinds; only a full-range core goes on with rings 5 and 6. A
    // rune counts as compact without this test.
    if (!rune && ringMismatches(image, *fitted, 5, 5) <= 3 && ringMismatches(image, *fitted, 6, 6) <= 4) {
        compact = false;
        // If the wider fit fails, the four-ring map stays in use, but the core still counts as
        // full-range.
        if (auto wider = fitRings(rays, 6, centre.x, centre.y, centre.module);
            wider && ringMismatches(image, *wider, 0, 6) <= 8) {
            fitted = wider;
            rings = 6;
        }
    }
    const auto affine = fitRings(rays, rings, centre.x, centre.y, centre.module, true);
    const int r = compact ? 5 : 7;
    const auto marks = orientationMarks(r);
    std::array<std::pair<int, size_t>, 8> order{};
    for (size_t s = 0; s < SYMMETRIES.size(); ++s) {
        const auto& m = SYMMETRIES[s];
        int wrong = 0;
        // Example: the second symmetry, {0, -1, 1, 0}, looks for the mark (-5, -5) of a compact
        // core at (5, -5).
        for (const TMark& mark : marks)
            if (moduleAt(image, *fitted, m[0] * mark.u + m[1] * mark.v, m[2] * mark.u + m[3] * mark.v) != mark.dark)
                ++wrong;
        order[s] = {wrong, s};
    }
    // Fewest wrong marks first; ties go to the lower index, so unmirrored turns are tried before
    // mirrored ones.
    std::sort(order.begin(), order.end());
    const auto positions = modeMessagePositions(compact);
    for (const auto& [wrong, s] : order) {
        // The order is ascending, so the remaining symmetries are no better. Up to three wrong
        // marks of twelve pass, and the mode message then has to decode.
        if (wrong > 3) break;
        const auto& m = SYMMETRIES[s];
        const THomography upright = fitted->after(m[0], m[1], m[2], m[3]);
        std::vector<bool> bits;
        bits.reserve(positions.size());
        for (const auto& p : positions) bits.push_back(moduleAt(image, upright, p[0], p[1]) == 1);
        auto mode = rune ? decodeRuneMessage(bits) : decodeModeMessage(bits, compact);
        if (!mode) continue;
        if (rune) {
            // A rune stands alone: the ring around its core is light.
            int dark = 0;
            // Ring 6 has 13 * 13 - 11 * 11 = 48 modules, of which three may be read dark.
            for (int v = -6; v <= 6; ++v)
                for (int u = -6; u <= 6; ++u)
                    if (std::max(std::abs(u), std::abs(v)) == 6) dark += moduleAt(image, upright, u, v);
            if (dark > 3) continue;
        }
        TAztecCore core;
        core.toImage = upright;
        core.compact = compact;
        core.mode = *mode;
        if (affine) core.alternative = affine->after(m[0], m[1], m[2], m[3]);
        return core;
    }
    return std::nullopt;
}

} // namespace barcode::aztec
