// The refinement of a MaxiCode placement: its sharpness on the modules, and a coordinate descent
// on its shape, centre and perspective to the sharpest.

#include "barcode/MaxiCode/MaxiCodeRefine.h"

#include <array>
#include <cmath>
#include <vector>

#include "barcode/MaxiCode/MaxiCodeDecoder.h"

namespace barcode::maxicode {

namespace {

// The points at which a placement's sharpness is measured, in modules from the bullseye's centre:
// each module's centre followed by six points a third of a module around it.
constexpr size_t SHARPNESS_GROUP = 7;
std::vector<T2> sharpnessPoints(double rowPitch) {
    static constexpr std::array<T2, SHARPNESS_GROUP - 1> AROUND = {
        {{0.3, 0}, {-0.3, 0}, {0.15, 0.26}, {-0.15, 0.26}, {0.15, -0.26}, {-0.15, -0.26}}};
    std::vector<T2> points;
    points.reserve(idx(GRID_HEIGHT * GRID_WIDTH) * SHARPNESS_GROUP);
    for (int r = 0; r < GRID_HEIGHT; ++r)
        for (int c = 0; c < GRID_WIDTH - (r & 1); ++c) {
            const T2 g = gridPoint(r, c, rowPitch);
            points.push_back(g);
            for (const T2& d : AROUND) points.push_back({g.x + d.x, g.y + d.y});
        }
    return points;
}

// How well a placement sits on the modules: the samples around each module's centre that agree with
// it (a placement off the centres puts them across module edges).
int sharpness(const TBitMatrix& bits, const TPlacement& p, const std::vector<T2>& points) {
    int score = 0;
    for (size_t i = 0; i + SHARPNESS_GROUP <= points.size(); i += SHARPNESS_GROUP) {
        const bool centre = sample(bits, p.map(points[i].x, points[i].y));
        for (size_t k = i + 1; k < i + SHARPNESS_GROUP; ++k)
            if (sample(bits, p.map(points[k].x, points[k].y)) == centre) ++score;
    }
    return score;
}

} // namespace

TPlacement refine(const TBitMatrix& bits, TPlacement p, double rowPitch) {
    constexpr int ROUNDS = 6;
    const std::vector<T2> points = sharpnessPoints(rowPitch);
    double steps[8] = {0.02, 0.02, 0.02, 0.02, 0.3, 0.3, 0.003, 0.003};
    const double norm = std::sqrt(std::abs(p.a[0][0] * p.a[1][1] - p.a[0][1] * p.a[1][0]));
    const auto param = [&](TPlacement& q, int i) -> double& {
        switch (i) {
        case 0: return q.a[0][0];
        case 1: return q.a[0][1];
        case 2: return q.a[1][0];
        case 3: return q.a[1][1];
        case 4: return q.cx;
        case 5: return q.cy;
        case 6: return q.g;
        default: return q.h;
        }
    };
    int best = sharpness(bits, p, points);
    for (int round = 0; round < ROUNDS; ++round) {
        bool improved = false;
        for (int i = 0; i < 8; ++i) {
            const double step = steps[i] * (i < 6 ? norm : 1);
            for (const double sign : {1.0, -1.0}) {
                TPlacement q = p;
                param(q, i) += sign * step;
                const int score = sharpness(bits, q, points);
                if (score > best) {
                    best = score;
                    p = q;
                    improved = true;
                    break;
                }
            }
        }
        if (!improved)
            for (double& step : steps) step /= 2;
    }
    return p;
}

} // namespace barcode::maxicode
