// Finds PDF417 symbols in a view: pattern sightings make start and stop edges, each start edge is
// paired with the stop edge ahead of it, and the symbols between are assembled and offered.
#include "barcode/Pdf417/Pdf417Locator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "barcode/Pdf417/Pdf417Edges.h"
#include "barcode/Pdf417/Pdf417LineRead.h"
#include "barcode/Pdf417/Pdf417MatrixAssembly.h"
#include "barcode/Pdf417/Pdf417PatternHits.h"
#include "barcode/Pdf417/Pdf417Point.h"

namespace barcode::pdf417 {

// The parts of the locator, in the headers included above.
using namespace locator;

namespace {

constexpr std::size_t kMaxChains = 48;

bool insideQuad(const std::array<TResultPoint, 4>& q, TPoint p) {
    int sign = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const TResultPoint& a = q[i];
        const TResultPoint& b = q[(i + 1) % 4];
        const float cross = (b.x() - a.x()) * (p.y - a.y()) - (b.y() - a.y()) * (p.x - a.x());
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0) continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

} // namespace

void locatePdf417(const TBitMatrix& image, const std::function<bool(const TPdf417Matrix&)>& accept) {
    const int width = image.width();
    const int height = image.height();
    if (width < 20 || height < 8) return;
    const int step = std::max(2, std::min(width, height) / 300);
    THitGroups groups = findPatternHits(image, step);
    // cheap rejection: no piece of a start or stop edge anywhere
    std::vector<TEdge> starts, stops;
    for (int kind = 0; kind < 2; ++kind)
        for (int o = 0; o < 4; ++o)
            for (int r = 0; r < 2; ++r) {
                auto edges = chainHits(groups.hits[kind][o][r], kind == 0 ? TKind::Start : TKind::Stop, step);
                auto& into = kind == 0 ? starts : stops;
                into.insert(into.end(), edges.begin(), edges.end());
            }
    if (starts.empty() && stops.empty()) return;
    for (TEdge& e : starts) extendEdge(image, e);
    for (TEdge& e : stops) extendEdge(image, e);
    std::sort(starts.begin(), starts.end(), [](const TEdge& a, const TEdge& b) { return a.hits > b.hits; });
    if (starts.size() > kMaxChains) starts.resize(kMaxChains);

    std::vector<std::array<TResultPoint, 4>> taken;
    // samples along rows for the whole view: a few times its pixels, so that a view full of
    // start-like patterns costs a bounded time
    long budget = 4L * width * height + 2000000L;
    for (const TEdge& start : starts) {
        const TPoint inner = start.centre() + start.reading * (3 * start.module);
        if (std::any_of(taken.begin(), taken.end(), [&](const auto& q) { return insideQuad(q, inner); })) continue;
        // the nearest stop edge ahead, parallel, of the same module size and height
        const TEdge* pair = nullptr;
        float pairDistance = 0;
        const TPoint along = unit(start.b - start.a);
        const float len = length(start.b - start.a);
        for (const TEdge& stop : stops) {
            const TPoint d = stop.centre() - start.centre();
            const float ahead = dot(d, start.reading);
            if (ahead < 17 * 3 * start.module || ahead > 17 * (kMaxColumns + 5) * start.module * 1.3F) continue;
            if (dot(stop.reading, start.reading) < 0.85F) continue;
            if (stop.module > 1.5F * start.module || start.module > 1.5F * stop.module) continue;
            const float stopLen = length(stop.b - stop.a);
            // ahead along the rows, up to a perspective's slant
            if (std::abs(dot(d, along)) > 0.35F * length(d) + 0.25F * std::max(len, stopLen)) continue;
            if (stopLen > 1.6F * len + 6 * start.module || len > 1.6F * stopLen + 6 * start.module) continue;
            if (!pair || ahead < pairDistance) {
                pair = &stop;
                pairDistance = ahead;
            }
        }
        TPdf417Matrix matrix;
        bool done = false;
        if (pair && assemble(image, start, pair, matrix, budget)) done = accept(matrix);
        if (!done && assemble(image, start, nullptr, matrix, budget)) done = accept(matrix);
        if (done) taken.push_back(matrix.corners);
    }
    // stop edges of symbols whose start pattern no line found: read from the stop side
    std::sort(stops.begin(), stops.end(), [](const TEdge& a, const TEdge& b) { return a.hits > b.hits; });
    if (stops.size() > kMaxChains) stops.resize(kMaxChains);
    for (const TEdge& stop : stops) {
        const TPoint inner = stop.centre() - stop.reading * (3 * stop.module);
        if (std::any_of(taken.begin(), taken.end(), [&](const auto& q) { return insideQuad(q, inner); })) continue;
        TPdf417Matrix matrix;
        if (assemble(image, stop, nullptr, matrix, budget) && accept(matrix)) taken.push_back(matrix.corners);
    }
}

} // namespace barcode::pdf417
