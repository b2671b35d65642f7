// The walk along an edge row or column of an rMQR symbol: its runs, kept on the row's centre line by
// the edge between the dark modules and the quiet zone.

#include "barcode/Rmqr/RmqrEdgeTrace.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace barcode::rmqr {

TTrace traceEdge(const TBitMatrix& image, TVec origin, TVec along, TVec outward, int maxModules) {
    // `origin` moves onto the edge's line below.
    std::vector<TRun> runs;
    const float moduleLength = length(along);
    if (!(moduleLength > 0.5f)) return {};
    TVec direction = (1.0f / moduleLength) * along;
    // Which side of the walk is outside.
    const float outSign =
        quarterTurn(direction).x * outward.x + quarterTurn(direction).y * outward.y > 0 ? 1.0f : -1.0f;
    float recentModule = moduleLength;
    const float limit = moduleLength * static_cast<float>(maxModules);
    constexpr float STEP = 0.5f;

    // The centre of the row at `t` by the outer edge of a dark module there; nothing when no
    // edge is near.
    auto centreByEdge = [&](float t) -> std::optional<TVec> {
        const TVec centre = origin + t * direction;
        const TVec outUnit = outSign * quarterTurn(direction);
        for (int k = 0; 1.5f * recentModule - STEP * static_cast<float>(k) > -0.5f * recentModule; ++k) {
            const float s = 1.5f * recentModule - STEP * static_cast<float>(k);
            if (darkAt(image, centre + s * outUnit)) return centre + (s - 0.5f * recentModule) * outUnit;
        }
        return std::nullopt;
    };
    auto steer = [&](TVec corrected) {
        const TVec toCorrected = corrected - origin;
        const float distance = length(toCorrected);
        if (distance > 4.0f * recentModule) direction = (1.0f / distance) * toCorrected;
    };
    // First the line of the finder's own outer row, which is dark for seven modules: a sheared
    // finder's frame may be a few degrees off the edge.
    const auto near = centreByEdge(0.5f * moduleLength);
    const auto far = centreByEdge(5.0f * moduleLength);
    if (near && far && length(*far - *near) > 2.0f * moduleLength) {
        direction = (1.0f / length(*far - *near)) * (*far - *near);
        origin = *near - (0.5f * moduleLength) * direction;
    }

    bool dark = true;
    float runStart = 0;
    for (int k = 0; STEP * static_cast<float>(k) < limit; ++k) {
        const float t = STEP * static_cast<float>(k);
        bool here = darkAt(image, origin + t * direction);
        // A change that does not last a third of a module is noise on an edge.
        if (here != dark && darkAt(image, origin + (t + 0.35f * recentModule) * direction) != here) here = dark;
        if (here == dark) {
            if (!dark && t - runStart > 1.8f * recentModule) {
                runs.push_back({false, runStart, t, origin + ((runStart + t) / 2.0f) * direction});
                return {std::move(runs), origin, direction}; // the quiet zone
            }
            continue;
        }
        const float mid = (runStart + t) / 2.0f;
        TRun run{dark, runStart, t, origin + mid * direction};
        if (dark && !runs.empty() && t - runStart < 6.0f * recentModule) {
            if (const auto corrected = centreByEdge(mid)) {
                run.middle = *corrected;
                steer(*corrected);
            }
        } else if (!dark && !runs.empty()) {
            // Follows the module size as perspective changes it, within reason.
            recentModule = std::min(0.7f * recentModule + 0.3f * (t - runStart), 4.0f * moduleLength);
        }
        runs.push_back(run);
        dark = here;
        runStart = t;
    }
    return {};
}

} // namespace barcode::rmqr
