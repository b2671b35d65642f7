// Chains the PDF417 locator's pattern sightings into straight start and stop edges, then moves
// each edge's ends out as far as lines across it still show its pattern.
#include "barcode/Pdf417/Pdf417Edges.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "barcode/Pdf417/Pdf417Runs.h"

namespace barcode::pdf417::locator {

std::vector<TEdge> chainHits(std::vector<THit>& hits, TKind kind, int step) {
    std::vector<TEdge> edges;
    if (hits.size() < 3) return edges;
    // hits come in line order; chain those that continue each other
    std::vector<std::vector<std::size_t>> chains;
    std::vector<std::size_t> active; // chains whose last hit is a few lines back at most
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const THit& h = hits[i];
        std::erase_if(active, [&](std::size_t c) { return h.line - hits[chains[c].back()].line > 6 * step; });
        std::size_t best = chains.size();
        float bestDistance = 0;
        for (std::size_t c : active) {
            const THit& last = hits[chains[c].back()];
            if (last.line >= h.line) continue;
            if (h.module > 1.5F * last.module || last.module > 1.5F * h.module) continue;
            TPoint predicted = last.outer;
            if (chains[c].size() >= 2) {
                const THit& before = hits[chains[c][chains[c].size() - 2]];
                const float dl = static_cast<float>(before.line - last.line);
                if (dl != 0)
                    predicted =
                        last.outer + (last.outer - before.outer) * (static_cast<float>(h.line - last.line) / -dl);
            }
            const float d = length(h.outer - predicted);
            const float limit = std::max(3.0F, 2.5F * h.module) +
                                (chains[c].size() >= 2 ? 0.0F : 1.2F * static_cast<float>(h.line - last.line));
            if (d <= limit && (best == chains.size() || d < bestDistance)) {
                best = c;
                bestDistance = d;
            }
        }
        if (best == chains.size()) {
            active.push_back(chains.size());
            chains.push_back({i});
        } else
            chains[best].push_back(i);
    }
    for (const auto& chain : chains) {
        if (chain.size() < 3) continue;
        // the edge's direction: principal axis of the outer points
        TPoint centre;
        for (std::size_t i : chain) centre = centre + hits[i].outer;
        centre = centre * (1.0F / static_cast<float>(chain.size()));
        float sxx = 0, sxy = 0, syy = 0;
        TPoint across;
        for (std::size_t i : chain) {
            const TPoint d = hits[i].outer - centre;
            sxx += d.x * d.x;
            sxy += d.x * d.y;
            syy += d.y * d.y;
            across = across + (hits[i].inner - hits[i].outer);
        }
        const float angle = 0.5F * std::atan2(2 * sxy, sxx - syy);
        const TPoint along{std::cos(angle), std::sin(angle)};
        TPoint normal{-along.y, along.x};
        if (dot(normal, across) < 0) normal = normal * -1.0F;
        float lo = 0, hi = 0;
        std::vector<float> modules;
        for (std::size_t i : chain) {
            const float t = dot(hits[i].outer - centre, along);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
            modules.push_back(std::abs(dot(hits[i].inner - hits[i].outer, normal)) /
                              (kind == TKind::Start ? 17.0F : 18.0F));
        }
        std::nth_element(modules.begin(), modules.begin() + static_cast<std::ptrdiff_t>(modules.size() / 2),
                         modules.end());
        const float module = modules[modules.size() / 2];
        if (!(module >= 0.6F) || hi - lo < 2 * module) continue;
        // the lines of the scan may stop short of the edge's ends by up to a step
        const float extend = static_cast<float>(step) * 0.5F;
        TEdge e;
        e.a = centre + along * (lo - extend);
        e.b = centre + along * (hi + extend);
        e.reading = kind == TKind::Start ? normal : normal * -1.0F;
        e.module = module;
        e.hits = chain.size();
        e.kind = kind;
        edges.push_back(e);
    }
    return edges;
}

namespace {

// Whether the line across the edge at `p` shows the edge's pattern where it belongs.
bool patternAt(const TBitMatrix& image, const TEdge& edge, TPoint p, TRuns& runs) {
    const float m = edge.module;
    const TPoint n = edge.reading;
    const bool start = edge.kind == TKind::Start;
    // sample outwards to inwards for a start edge, inwards to outwards for a stop edge
    const TPoint from = start ? p - n * (4 * m) : p - n * (22 * m);
    const TPoint to = start ? p + n * (22 * m) : p + n * (4 * m);
    lineRuns(image, from, to, runs);
    const float expected = (start ? 4 * m : 22 * m) / kSample;
    float mm = 0;
    for (int i = 0; i < runs.count(); ++i) {
        if (!runs.bar(i)) continue;
        if (start) {
            const float b = static_cast<float>(runs.edges[static_cast<std::size_t>(i)]);
            if (std::abs(b - expected) < 3 * m / kSample && matchesPattern(runs, i, kStart, 8, 17, mm, 1 / kSample))
                return true;
        } else if (i + 9 <= runs.count()) {
            const float b = static_cast<float>(runs.edges[static_cast<std::size_t>(i) + static_cast<std::size_t>(9)]);
            if (std::abs(b - expected) < 3 * m / kSample && matchesPattern(runs, i, kStop, 9, 18, mm, 1 / kSample))
                return true;
        }
    }
    return false;
}

} // namespace

void extendEdge(const TBitMatrix& image, TEdge& edge) {
    TRuns runs;
    const TPoint along = unit(edge.b - edge.a);
    const float step = std::max(1.0F, edge.module * 0.5F);
    const float reach = 40 * edge.module / step;
    const int limit = reach < 400.0F ? static_cast<int>(reach) : 400;
    for (int side = 0; side < 2; ++side) {
        TPoint& end = side == 0 ? edge.a : edge.b;
        const TPoint out = side == 0 ? along * -1.0F : along;
        // first pull the end in to where the pattern shows, then push it out
        int misses = 0;
        TPoint last = end;
        for (int i = 1; i <= limit && misses < 3; ++i) {
            const TPoint p = end + out * (step * static_cast<float>(i));
            if (patternAt(image, edge, p, runs)) {
                last = p;
                misses = 0;
            } else {
                ++misses;
            }
        }
        end = last;
    }
}

} // namespace barcode::pdf417::locator
