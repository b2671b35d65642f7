// The whole Aztec symbol from its core: full-range symbols kept on grid by their reference lines,
// then every module sampled, and the symbol's corners.

#include <algorithm>
#include <cmath>

#include "barcode/Aztec/AztecLocator.h"
#include "barcode/Aztec/AztecPixels.h"

namespace barcode::aztec {

namespace {

// Looks for the reference grid crossing at (u, v) near where `h` puts it: the offset (within a
// module) whose arms best show the alternating lines. True with the crossing's pixel position.
bool findCrossing(const TBitMatrix& image, const THomography& h, int u, int v, int half, double& x, double& y) {
    constexpr int ARM = 3;
    // Starts below any possible score, so the first offset tried always becomes the best so far.
    int best = -1;
    int samples = 0;
    double sumU = 0;
    double sumV = 0;
    int atBest = 0;
    for (int iy = -4; iy <= 4; ++iy)
        for (int ix = -4; ix <= 4; ++ix) {
            // Offsets run in quarter modules up to one module each way, 81 positions in all.
            const double du = ix * 0.25;
            const double dv = iy * 0.25;
            int score = 0;
            int count = 0;
            for (int k = -ARM; k <= ARM; ++k) {
                // The crossing itself is dark and the lines alternate from there, so even steps
                // are dark.
                const int expected = (k % 2 == 0) ? 1 : 0;
                // Arms are cut at the symbol's edge. With half = 18, the crossing (16, 16) loses
                // one step on each arm and is judged on 11 samples instead of 13.
                if (std::abs(u + k) <= half) {
                    score += moduleAt(image, h, u + k + du, v + dv) == expected;
                    ++count;
                }
                if (k != 0 && std::abs(v + k) <= half) {
                    score += moduleAt(image, h, u + du, v + k + dv) == expected;
                    ++count;
                }
            }
            // The count depends on u, v and half but not on the offset, so the last value holds
            // for all offsets.
            samples = count;
            if (score > best) {
                best = score;
                sumU = sumV = 0;
                atBest = 0;
            }
            // Also runs just after a new best was set. Equally good offsets are averaged, which
            // lands in the middle of the matching area rather than on its first edge.
            if (score == best) {
                sumU += du;
                sumV += dv;
                ++atBest;
            }
        }
    // At least nine tenths must match: 12 of 13 samples, or 10 of 11, so one wrong module is
    // tolerated.
    if (atBest == 0 || best * 10 < samples * 9) return false;
    return h.map(u + sumU / atBest, v + sumV / atBest, x, y);
}

// The map refined by the reference grid crossings, ring after ring outwards.
THomography followReferenceGrid(const TBitMatrix& image, const THomography& core, int half) {
    // Eight points taken from the core's own map anchor each fit at the centre, even when few
    // crossings are found.
    std::vector<std::array<double, 4>> pairs;
    for (double s : {3.5, 5.5})
        for (int c = 0; c < 4; ++c) {
            const double u = (c == 0 || c == 3) ? -s : s;
            const double v = c < 2 ? -s : s;
            double x = 0;
            double y = 0;
            if (core.map(u, v, x, y)) pairs.push_back({u, v, x, y});
        }
    THomography current = core;
    // Ring k holds the crossings 16 * k modules from the centre. Each ring is predicted by the map
    // refitted on the rings inside it, so the prediction reaches only 16 modules further and small
    // errors do not grow past the search window as easily.
    for (int k = 1; 16 * k <= half; ++k) {
        for (int b = -k; b <= k; ++b)
            for (int a = -k; a <= k; ++a) {
                if (std::max(std::abs(a), std::abs(b)) != k) continue;
                const int u = 16 * a;
                const int v = 16 * b;
                if (std::abs(u) > half || std::abs(v) > half) continue;
                double x = 0;
                double y = 0;
                if (findCrossing(image, current, u, v, half, x, y)) pairs.push_back({double(u), double(v), x, y});
            }
        // Fits all pairs gathered so far; if that fails, the previous map carries on to the next
        // ring.
        if (auto refit = THomography::fit(pairs)) current = *refit;
    }
    return current;
}

} // namespace

std::optional<std::array<TResultPoint, 4>> cornersOf(const THomography& toImage, double side) {
    // Module centres lie on whole coordinates, so the outer edge is half a module beyond the last
    // one: 75.5 for a side of 151.
    const double s = side / 2;
    const std::array<std::array<double, 2>, 4> at{{{-s, -s}, {s, -s}, {s, s}, {-s, s}}};
    std::array<TResultPoint, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        double x = 0;
        double y = 0;
        if (!toImage.map(at[i][0], at[i][1], x, y)) return std::nullopt;
        out[i] = TResultPoint(static_cast<float>(x), static_cast<float>(y));
    }
    return out;
}

TAztecCore followGrid(const TBitMatrix& image, const TAztecCore& core) {
    TAztecCore out = core;
    // Set even when no refinement follows, so that sampleSymbol does not try again.
    out.onGrid = true;
    const int side = symbolSide(core.compact, core.mode.layers);
    // Crossings away from the centre start at 16 modules, which needs a side of at least 33; 151
    // is the side at 32 layers.
    if (core.onGrid || core.compact || side < 33 || side > 151) return out;
    out.toImage = followReferenceGrid(image, core.toImage, (side - 1) / 2);
    return out;
}

std::optional<TSampledSymbol> sampleSymbol(const TBitMatrix& image, const TAztecCore& core, int variant) {
    const int side = symbolSide(core.compact, core.mode.layers);
    if (side <= 0 || side > 151 || core.mode.rune >= 0) return std::nullopt;
    const int half = (side - 1) / 2;
    const THomography map = core.onGrid ? core.toImage : followGrid(image, core).toImage;
    // Stretches or shrinks the sampling about the centre: at 75 modules out, 1.012 moves the
    // sample by 0.9 of a module.
    static constexpr std::array<double, SAMPLING_VARIANTS> SCALE{1.0, 1.012, 0.988, 1.025, 0.975};
    const double scale = SCALE[static_cast<size_t>(std::clamp(variant, 0, SAMPLING_VARIANTS - 1))];
    TBitMatrix bits(side, side);
    int outside = 0;
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            double x = 0;
            double y = 0;
            if (!map.map((col - half) * scale, (row - half) * scale, x, y)) return std::nullopt;
            // Tested before the casts, which round towards zero and would turn -0.5 into pixel 0.
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
                ++outside;
                continue;
            }
            if (image.getBit(static_cast<int>(x), static_cast<int>(y))) bits.setBit(col, row, true);
        }
    // Up to a quarter of the modules may fall outside the image; they stay unset and are left to
    // error correction.
    if (outside > side * side / 4) return std::nullopt;
    // Taken from the unscaled map, so the corners are the same for each variant.
    auto corners = cornersOf(map, side);
    if (!corners) return std::nullopt;
    return TSampledSymbol{
        TAztecSymbol{std::move(bits), core.compact, core.mode.layers, core.mode.dataCodewords, core.mode.readerInit},
        *corners};
}

} // namespace barcode::aztec
