// The frame of an rMQR finder pattern: a 9 x 9 template of the finder and its light ring fitted
// over angle and module size, then each axis turned and stretched on its own for perspective.

#include "barcode/Rmqr/RmqrFinderFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace barcode::rmqr {

namespace {

int templateScore(const TBitMatrix& image, TVec centre, TVec u, TVec v) {
    int score = 0;
    for (int j = -4; j <= 4; ++j)
        for (int i = -4; i <= 4; ++i) {
            const int ring = std::max(std::abs(i), std::abs(j));
            const bool dark = ring <= 1 || ring == 3;
            score += darkAt(image, centre + static_cast<float>(i) * u + static_cast<float>(j) * v) == dark ? 1 : 0;
        }
    return score;
}

} // namespace

std::optional<TFrame> fitFinder(const TBitMatrix& image, const TFinder& finder) {
    int bestScore = -1;
    TFrame best{};
    auto consider = [&](float angle, float moduleSize) {
        const TVec u{moduleSize * std::cos(angle), moduleSize * std::sin(angle)};
        const TVec v = quarterTurn(u);
        const int score = templateScore(image, finder.centre, u, v);
        if (score > bestScore) {
            bestScore = score;
            best = {finder.centre, u, v};
        }
    };
    constexpr float DEGREE = std::numbers::pi_v<float> / 180.0f;
    for (int degrees = 0; degrees < 90; degrees += 3) {
        // A line of the picture crosses the finder at this angle to its sides, so it sees
        // the modules longer by 1 / cos.
        const int off = std::min(degrees, 90 - degrees);
        consider(static_cast<float>(degrees) * DEGREE, finder.moduleSize * std::cos(static_cast<float>(off) * DEGREE));
    }
    const float angle0 = std::atan2(best.u.y, best.u.x);
    const float size0 = length(best.u);
    for (int d = -2; d <= 2; ++d)
        for (const float scale : {0.9f, 0.95f, 1.0f, 1.05f, 1.1f})
            consider(angle0 + static_cast<float>(d) * DEGREE, size0 * scale);
    // Under perspective the finder is a parallelogram rather than a square: turn and stretch
    // each axis on its own.
    auto refineAxis = [&](bool rows) {
        const TFrame start = best;
        const TVec axis = rows ? start.u : start.v;
        const float angle = std::atan2(axis.y, axis.x);
        const float size = length(axis);
        for (int d = -45; d <= 45; d += 3)
            for (int k = -3; k <= 3; ++k) {
                const float scaled = size * (1.0f + 0.05f * static_cast<float>(k));
                const float a = angle + static_cast<float>(d) * DEGREE;
                const TVec turned{scaled * std::cos(a), scaled * std::sin(a)};
                const TVec u = rows ? turned : start.u;
                const TVec v = rows ? start.v : turned;
                const int score = templateScore(image, finder.centre, u, v);
                if (score > bestScore) {
                    bestScore = score;
                    best = {finder.centre, u, v};
                }
            }
    };
    // Only for what already looks much like a finder: the search is costly.
    for (int round = 0; round < 2 && bestScore >= 60 && bestScore < 81; ++round) {
        refineAxis(false);
        refineAxis(true);
    }
    if (bestScore < 74) return std::nullopt;
    return best;
}

} // namespace barcode::rmqr
