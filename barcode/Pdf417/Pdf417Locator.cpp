#include "barcode/Pdf417/Pdf417Locator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

#include "barcode/Pdf417/Pdf417Patterns.h"

namespace barcode::pdf417 {

namespace {

constexpr int kStart[8] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int kStartReversed[8] = {3, 1, 1, 1, 1, 1, 1, 8};
constexpr int kStop[9] = {7, 1, 1, 3, 1, 1, 1, 2, 1};
constexpr int kStopReversed[9] = {1, 2, 1, 1, 1, 3, 1, 1, 7};
constexpr int kMaxRows = 90;
constexpr int kMaxColumns = 30;
constexpr int kMaxSlots = kMaxColumns + 3;
constexpr float kSample = 0.5F; // pixels between two samples along a row's line
constexpr std::size_t kMaxChains = 48;
constexpr std::size_t kMaxHits = 20000;

struct TPoint {
    float x = 0;
    float y = 0;
};

TPoint operator+(TPoint a, TPoint b) { return {a.x + b.x, a.y + b.y}; }
TPoint operator-(TPoint a, TPoint b) { return {a.x - b.x, a.y - b.y}; }
TPoint operator*(TPoint a, float f) { return {a.x * f, a.y * f}; }
float dot(TPoint a, TPoint b) { return a.x * b.x + a.y * b.y; }
float length(TPoint a) { return std::sqrt(dot(a, a)); }
TPoint unit(TPoint a) {
    const float l = length(a);
    return l > 0 ? a * (1.0F / l) : TPoint{1, 0};
}

// Run lengths of one line: run k spans [edges[k], edges[k+1]); run 0 has colour `firstBar`.
struct TRuns {
    std::vector<int> edges;
    bool firstBar = false;
    int count() const { return static_cast<int>(edges.size()) - 1; }
    bool bar(int k) const { return ((k & 1) == 0) == firstBar; }
    int width(int k) const { return edges[static_cast<std::size_t>(k) + 1] - edges[static_cast<std::size_t>(k)]; }
};

// Whether runs [k, k+n) have the widths `expected` (in modules) at one scale; the module size.
// `pixel` is one pixel in the runs' unit: small modules are measured to a pixel at best.
bool matchesPattern(const TRuns& runs, int k, const int* expected, int n, int modules, float& module, float pixel = 1) {
    if (k < 0 || k + n > runs.count()) return false;
    const int total =
        runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(n)] - runs.edges[static_cast<std::size_t>(k)];
    module = static_cast<float>(total) / static_cast<float>(modules);
    if (module < 0.6F) return false;
    for (int i = 0; i < n; ++i) {
        const float w = static_cast<float>(runs.width(k + i)) / module;
        const float e = static_cast<float>(expected[i]);
        if (std::abs(w - e) > 0.5F + 0.12F * e + 0.6F * pixel / module) return false;
    }
    return true;
}

// A sighting of a start or stop pattern on one scan line.
struct THit {
    TPoint outer; // the symbol's outside edge of the pattern
    TPoint inner; // the edge towards the codewords
    float module = 0;
    int line = 0;
};

enum class TKind { Start, Stop };

struct THitGroups {
    // [kind][orientation: 0 horizontal, 1 vertical, 2 and 3 diagonal][reversed]
    std::vector<THit> hits[2][4][2];
    std::size_t total = 0;
};

// Every start and stop pattern on one line's runs; `at` turns a run position into a point.
template <typename At>
void findHits(const TRuns& runs, int line, int orientation, At at, THitGroups& groups) {
    const int n = runs.count();
    float m = 0;
    for (int k = 0; k < n; ++k) {
        if (groups.total >= kMaxHits) return;
        const int w = runs.width(k);
        if (runs.bar(k)) {
            // start: a wide bar after a quiet zone, then thin elements
            if (k + 8 <= n && k >= 1 && runs.width(k + 1) * 3 < w && matchesPattern(runs, k, kStart, 8, 17, m) &&
                static_cast<float>(runs.width(k - 1)) >= 1.5F * m) {
                groups.hits[0][orientation][0].push_back(
                    {at(runs.edges[static_cast<std::size_t>(k)]),
                     at(runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(8)]), m, line});
                ++groups.total;
            }
            // stop: a wide bar, then thin elements, ending in a bar before a quiet zone
            if (k + 9 < n && runs.width(k + 1) * 3 < w && matchesPattern(runs, k, kStop, 9, 18, m) &&
                static_cast<float>(runs.width(k + 9)) >= 1.5F * m) {
                groups.hits[1][orientation][0].push_back(
                    {at(runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(9)]),
                     at(runs.edges[static_cast<std::size_t>(k)]), m, line});
                ++groups.total;
            }
            // the stop pattern read backwards: a thin bar after a quiet zone, ending in a wide bar
            if (k >= 1 && k + 9 <= n && runs.width(k + 8) > 3 * w && matchesPattern(runs, k, kStopReversed, 9, 18, m) &&
                static_cast<float>(runs.width(k - 1)) >= 1.5F * m) {
                groups.hits[1][orientation][1].push_back(
                    {at(runs.edges[static_cast<std::size_t>(k)]),
                     at(runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(9)]), m, line});
                ++groups.total;
            }
        } else if (k + 8 < n && runs.width(k + 7) > 3 * runs.width(k + 6)) {
            // the start pattern read backwards ends in the wide bar before a quiet zone
            if (matchesPattern(runs, k, kStartReversed, 8, 17, m) &&
                static_cast<float>(runs.width(k + 8)) >= 1.5F * m) {
                groups.hits[0][orientation][1].push_back(
                    {at(runs.edges[static_cast<std::size_t>(k) + static_cast<std::size_t>(8)]),
                     at(runs.edges[static_cast<std::size_t>(k)]), m, line});
                ++groups.total;
            }
        }
    }
}

// Runs of image row y, found word by word.
void rowRuns(const TBitMatrix& image, int y, TRuns& runs) {
    runs.edges.clear();
    const int width = image.width();
    const auto& bits = image.bits();
    const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.rowSize());
    runs.firstBar = image.getBit(0, y);
    runs.edges.push_back(0);
    bool colour = runs.firstBar;
    int x = 0;
    while (x < width) {
        uint32_t word = bits[base + static_cast<std::size_t>(x >> 5)] >> (x & 31);
        if (colour) word = ~word;
        const int avail = 32 - (x & 31);
        // bits of `word` past `avail` are zero after the shift (or one after the inversion)
        const int run = std::min(avail, std::countr_zero(word));
        if (run >= avail) {
            x += avail;
            continue;
        }
        x += run;
        if (x >= width) break;
        runs.edges.push_back(x);
        colour = !colour;
    }
    runs.edges.push_back(width);
}

// Runs of the columns x = first, first + step, ...: the rows are read word by word once, and only
// the words where a scanned column changes colour cost more.
void columnRuns(const TBitMatrix& image, int first, int step, float density, std::vector<TRuns>& columns) {
    const int width = image.width();
    const int height = image.height();
    const int rowSize = image.rowSize();
    const auto& bits = image.bits();
    columns.clear();
    std::vector<uint32_t> masks(static_cast<std::size_t>(rowSize), 0);
    for (int x = first; x < width; x += step) masks[static_cast<std::size_t>(x >> 5)] |= 1u << (x & 31);
    const int count = first < width ? (width - 1 - first) / step + 1 : 0;
    columns.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TRuns& runs = columns[static_cast<std::size_t>(i)];
        runs.firstBar = image.getBit(first + i * step, 0);
        runs.edges.reserve(static_cast<std::size_t>(density * static_cast<float>(height)) + 8);
        runs.edges.push_back(0);
    }
    for (int y = 1; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(rowSize);
        for (int w = 0; w < rowSize; ++w) {
            const std::size_t i = static_cast<std::size_t>(w);
            uint32_t changed = (bits[row + i] ^ bits[row - static_cast<std::size_t>(rowSize) + i]) & masks[i];
            while (changed) {
                const int x = w * 32 + std::countr_zero(changed);
                changed &= changed - 1;
                columns[static_cast<std::size_t>((x - first) / step)].edges.push_back(y);
            }
        }
    }
    for (TRuns& runs : columns) runs.edges.push_back(height);
}

// Runs of the diagonals x - y = c (`anti`: x + y = c) for c = first, first + step, ..., from
// their top ends downwards, outside light. Like the columns, the rows are read word by word once:
// a diagonal changes colour where a row differs from the row above moved by one pixel.
void diagonalRuns(const TBitMatrix& image, bool anti, int first, int step, float density,
                  std::vector<TRuns>& diagonals) {
    const int width = image.width();
    const int height = image.height();
    const int rowSize = image.rowSize();
    const auto& bits = image.bits();
    const int last = anti ? width + height - 2 : width - 1;
    const int count = first <= last ? (last - first) / step + 1 : 0;
    diagonals.assign(static_cast<std::size_t>(count), TRuns{});
    const auto reserve = static_cast<std::size_t>(density * 1.5F * static_cast<float>(std::min(width, height))) + 8;
    for (TRuns& runs : diagonals) {
        runs.edges.reserve(reserve);
        runs.edges.push_back(0);
    }
    // masks[phase]: the columns x with x = phase modulo step
    const std::size_t words = static_cast<std::size_t>(rowSize);
    std::vector<uint32_t> masks(static_cast<std::size_t>(step) * words, 0);
    for (int x = 0; x < width; ++x)
        masks[static_cast<std::size_t>(x % step) * words + static_cast<std::size_t>(x >> 5)] |= 1u << (x & 31);
    const uint32_t lastMask = (width & 31) == 0 ? ~0u : (1u << (width & 31)) - 1;
    // the row above, padded by a zero word on each side and cleared past the width
    std::vector<uint32_t> above(words + 2, 0);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = bits.data() + static_cast<std::size_t>(y) * words;
        const int phase = ((anti ? first - y : first + y) % step + step) % step;
        const uint32_t* mask = masks.data() + static_cast<std::size_t>(phase) * words;
        for (std::size_t w = 0; w < words; ++w) {
            const uint32_t moved =
                anti ? (above[w + 1] >> 1) | (above[w + 2] << 31) : (above[w + 1] << 1) | (above[w] >> 31);
            uint32_t changed = (row[w] ^ moved) & mask[w];
            while (changed) {
                const int x = static_cast<int>(w) * 32 + std::countr_zero(changed);
                changed &= changed - 1;
                const int c = anti ? x + y : x - y;
                const int index = (c - first) / step;
                if (index < 0 || index >= count) continue;
                const int y0 = anti ? std::max(0, c - (width - 1)) : std::max(0, -c);
                diagonals[static_cast<std::size_t>(index)].edges.push_back(y - y0);
            }
        }
        for (std::size_t w = 0; w < words; ++w) above[w + 1] = row[w];
        above[words] &= lastMask;
    }
    for (int i = 0; i < count; ++i) {
        const int c = first + i * step;
        const int n = anti ? std::min(c, height - 1) - std::max(0, c - (width - 1)) + 1
                           : std::min(width - 1 - c, height - 1) - std::max(0, -c) + 1;
        diagonals[static_cast<std::size_t>(i)].edges.push_back(std::max(n, 0));
    }
}

// A straight piece of a start or stop edge.
struct TEdge {
    TPoint a, b;      // its two ends
    TPoint reading;   // unit vector across the edge in reading direction (start to stop)
    float module = 0; // module size across the edge
    std::size_t hits = 0;
    TKind kind = TKind::Start;
    TPoint centre() const { return (a + b) * 0.5F; }
};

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

// Samples one line of the image into runs, `kSample` pixels apart; outside the image is light.
void lineRuns(const TBitMatrix& image, TPoint from, TPoint to, TRuns& runs) {
    runs.edges.clear();
    // past the image everything is light: stop at its border (a line starting outside keeps its
    // start, since positions along it count from there)
    const float w = static_cast<float>(image.width());
    const float h = static_cast<float>(image.height());
    float tEnd = 1;
    const TPoint span = to - from;
    if (span.x > 0 && to.x > w) tEnd = std::min(tEnd, std::max(0.0F, (w - from.x) / span.x) + 0.01F);
    if (span.x < 0 && to.x < 0) tEnd = std::min(tEnd, std::max(0.0F, -from.x / span.x) + 0.01F);
    if (span.y > 0 && to.y > h) tEnd = std::min(tEnd, std::max(0.0F, (h - from.y) / span.y) + 0.01F);
    if (span.y < 0 && to.y < 0) tEnd = std::min(tEnd, std::max(0.0F, -from.y / span.y) + 0.01F);
    to = from + span * std::min(1.0F, tEnd);
    const TPoint d = to - from;
    const float len = length(d);
    const int n = len < 20000.0F ? static_cast<int>(len / kSample) : 0; // false for NaN too
    const TPoint stepv = n > 0 ? d * (1.0F / static_cast<float>(n)) : TPoint{};
    const int wi = image.width();
    const int hi = image.height();
    bool colour = false;
    runs.firstBar = false;
    runs.edges.push_back(0);
    for (int i = 0; i <= n; ++i) {
        const TPoint p = from + stepv * static_cast<float>(i);
        const float fx = std::floor(p.x);
        const float fy = std::floor(p.y);
        bool bit = false;
        if (fx >= 0 && fy >= 0 && fx < static_cast<float>(wi) && fy < static_cast<float>(hi))
            bit = image.getBit(static_cast<int>(fx), static_cast<int>(fy));
        if (bit != colour) {
            if (i == 0)
                runs.firstBar = bit;
            else
                runs.edges.push_back(i);
            colour = bit;
        }
    }
    runs.edges.push_back(n + 1);
}

// What one line along a row read: for each codeword slot after the start pattern (0 = left row
// indicator), the codeword, or cluster -1.
struct TLineRead {
    float t = 0;
    std::vector<TClusteredCodeword> slots;
    int stopAt = -1; // the slot where the stop pattern stood, -1 when not seen
    int row = -1;
};

// `fromStop`: the line runs from the stop pattern towards the start pattern (the start pattern is
// not where it should be); the codewords then come right to left, their elements reversed.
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
        if (best < 0 || bestDistance > 4 * module) break;
        TClusteredCodeword cw;
        if (best - k == 8) {
            std::array<float, 8> widths{};
            for (int i = 0; i < 8; ++i)
                widths[static_cast<std::size_t>(i)] = static_cast<float>(runs.width(fromStop ? k + 7 - i : k + i));
            cw = lookupAnyCluster(patternFromWidths(widths));
            if (cw.cluster >= 0) {
                const float total = static_cast<float>(runs.edges[static_cast<std::size_t>(best)]) - begin;
                module = 0.75F * module + 0.25F * (total / 17);
            }
        }
        read.slots.push_back(cw);
        k = best;
    }
    return read;
}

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

// Moves the ends of an edge outwards as far as the lines across it still show its pattern: the
// scan lines lose the pattern near the ends when they cross the edge aslant.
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

int argmax(const std::array<int, 30>& votes) {
    int best = -1;
    for (int i = 0; i < 30; ++i)
        if (votes[static_cast<std::size_t>(i)] > 0 &&
            (best < 0 || votes[static_cast<std::size_t>(i)] > votes[static_cast<std::size_t>(best)]))
            best = i;
    return best;
}

// Reads the rows of a symbol between a start edge and, when given, a stop edge (else along the
// normal of the start edge) and assembles its matrix. False when the lines do not make one. A stop
// edge alone in `start` is read from the stop side, for a symbol whose start pattern is spoilt.
bool assemble(const TBitMatrix& image, const TEdge& start, const TEdge* stop, TPdf417Matrix& matrix, long& budget) {
    const bool fromStop = start.kind == TKind::Stop;
    if (fromStop) stop = nullptr;
    const TPoint reading = fromStop ? start.reading * -1.0F : start.reading;
    TPoint b0, b1;
    if (stop) {
        b0 = stop->a;
        b1 = stop->b;
        if (dot(b1 - b0, start.b - start.a) < 0) std::swap(b0, b1);
    }
    const float edgeLength = length(start.b - start.a);
    const int lineCount = edgeLength < 280.0F ? std::max(8, static_cast<int>(edgeLength / 0.7F)) : 400;
    const float m = start.module;
    std::vector<TLineRead> reads;
    TRuns runs;
    for (int i = 0; i < lineCount; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(lineCount - 1);
        const TPoint p = start.a + (start.b - start.a) * t;
        TPoint q = stop ? b0 + (b1 - b0) * t : p + reading * (17.0F * (kMaxColumns + 4) * m);
        const TPoint dir = unit(q - p);
        const TPoint from = p - dir * (4 * m);
        if (budget <= 0) break;
        lineRuns(image, from, q + dir * (4 * m), runs);
        budget -= static_cast<long>(runs.edges.back());
        // module size along this line, which may cross the edge aslant
        const float slant = std::max(0.5F, std::abs(dot(dir, start.reading)));
        TLineRead read = readLine(runs, 4 * m / kSample, m / slant / kSample, fromStop);
        read.t = t;
        if (!read.slots.empty()) reads.push_back(std::move(read));
    }
    if (reads.size() < 3) return false;

    // rows, columns and EC level from the row indicators
    std::array<int, 30> rowsHigh{}, ecRow{}, cols{};
    for (const TLineRead& r : reads) {
        // read from the stop side, the first slot is the right row indicator and the last the left
        const TClusteredCodeword left = r.slots[0];
        if (left.cluster >= 0 && left.value < 900) {
            auto& votes = left.cluster == 0
                              ? (fromStop ? cols : rowsHigh)
                              : (left.cluster == 3 ? (fromStop ? rowsHigh : ecRow) : (fromStop ? ecRow : cols));
            ++votes[static_cast<std::size_t>(left.value % 30)];
        }
        if (r.stopAt >= 2) {
            const TClusteredCodeword right = r.slots[static_cast<std::size_t>(r.stopAt) - 1];
            if (right.cluster >= 0 && right.value < 900) {
                auto& votes = right.cluster == 0
                                  ? (fromStop ? rowsHigh : cols)
                                  : (right.cluster == 3 ? (fromStop ? ecRow : rowsHigh) : (fromStop ? cols : ecRow));
                ++votes[static_cast<std::size_t>(right.value % 30)];
            }
        }
    }
    const int rh = argmax(rowsHigh);
    const int er = argmax(ecRow);
    const int cc = argmax(cols);
    if (rh < 0 || er < 0 || cc < 0 || er >= 27) return false;
    const int rows = 3 * rh + er % 3 + 1;
    const int columns = cc + 1;
    const int ecLevel = er / 3;
    const int ecCount = 2 << ecLevel;
    if (rows < 3 || rows > kMaxRows || columns > kMaxColumns || rows * columns > 928 || rows * columns < ecCount + 1)
        return false;
    const int info[3] = {rh, er, cc};
    if (fromStop) {
        // put the slots in reading order: left row indicator, data columns, right row indicator
        const std::size_t width = static_cast<std::size_t>(columns) + 2;
        for (TLineRead& r : reads) {
            std::vector<TClusteredCodeword> ordered(width);
            for (std::size_t i = 0; i < width && i < r.slots.size(); ++i) ordered[width - 1 - i] = r.slots[i];
            r.slots = std::move(ordered);
            r.stopAt = r.stopAt == columns + 2 ? columns + 2 : -1;
        }
    }

    // each line's row: from its row indicators, else from its neighbours and its clusters
    int stopsSeen = 0, rightIndicators = 0;
    for (TLineRead& r : reads) {
        if (r.stopAt == columns + 2) ++stopsSeen;
        const auto rowFrom = [&](TClusteredCodeword cw, bool right) {
            if (cw.cluster < 0 || cw.value >= 900) return -1;
            const int which = right ? (cw.cluster / 3 + 2) % 3 : cw.cluster / 3;
            if (cw.value % 30 != info[which]) return -1;
            const int row = 3 * (cw.value / 30) + cw.cluster / 3;
            return row < rows ? row : -1;
        };
        const int left = rowFrom(r.slots[0], false);
        const int right = r.slots.size() > static_cast<std::size_t>(columns) + static_cast<std::size_t>(1)
                              ? rowFrom(r.slots[static_cast<std::size_t>(columns) + static_cast<std::size_t>(1)], true)
                              : -1;
        if (right >= 0) ++rightIndicators;
        if (left >= 0 && right >= 0 && left != right) continue;
        r.row = left >= 0 ? left : right;
    }
    const float rowT = 1.0F / static_cast<float>(rows);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < reads.size(); ++i) {
            TLineRead& r = reads[i];
            if (r.row >= 0) continue;
            // the nearest line with a known row, within half a row
            const TLineRead* near = nullptr;
            for (std::size_t j = 0; j < reads.size(); ++j)
                if (reads[j].row >= 0 && std::abs(reads[j].t - r.t) < 0.5F * rowT &&
                    (!near || std::abs(reads[j].t - r.t) < std::abs(near->t - r.t)))
                    near = &reads[j];
            if (!near) continue;
            int clusterVotes[3] = {0, 0, 0};
            for (const auto& cw : r.slots)
                if (cw.cluster >= 0) ++clusterVotes[cw.cluster / 3];
            const int c = static_cast<int>(std::max_element(clusterVotes, clusterVotes + 3) - clusterVotes);
            if (clusterVotes[c] == 0) continue;
            for (int d = -1; d <= 1; ++d) {
                const int row = near->row + d;
                if (row >= 0 && row < rows && row % 3 == c) r.row = row;
            }
        }
        (void)pass;
    }

    // votes per cell
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    std::vector<std::map<int, int>> votes(cells);
    float tRow0 = 0, tRowLast = 0;
    int nRow0 = 0, nRowLast = 0;
    int rowLow = rows, rowHigh = -1;
    for (const TLineRead& r : reads) {
        if (r.row < 0) continue;
        rowLow = std::min(rowLow, r.row);
        rowHigh = std::max(rowHigh, r.row);
        for (int c = 0; c < columns && static_cast<std::size_t>(c) + static_cast<std::size_t>(1) < r.slots.size();
             ++c) {
            const TClusteredCodeword cw = r.slots[static_cast<std::size_t>(c) + static_cast<std::size_t>(1)];
            if (cw.cluster < 0) continue;
            int row = -1;
            for (int d = -1; d <= 1; ++d)
                if (r.row + d >= 0 && r.row + d < rows && (r.row + d) % 3 == cw.cluster / 3) row = r.row + d;
            if (row < 0) continue;
            ++votes[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)]
                   [cw.value];
        }
    }
    for (const TLineRead& r : reads) {
        if (r.row == rowLow) {
            tRow0 += r.t;
            ++nRow0;
        }
        if (r.row == rowHigh) {
            tRowLast += r.t;
            ++nRowLast;
        }
    }
    if (nRow0 == 0 || nRowLast == 0 || rowLow >= rowHigh) return false;

    matrix.codewords.assign(cells, 0);
    matrix.erasures.clear();
    for (std::size_t i = 0; i < cells; ++i) {
        int best = -1, bestCount = 0, second = 0;
        for (const auto& [value, count] : votes[i]) {
            if (count > bestCount) {
                second = bestCount;
                bestCount = count;
                best = value;
            } else if (count > second) {
                second = count;
            }
        }
        if (best < 0 || bestCount == second)
            matrix.erasures.push_back(static_cast<int>(i));
        else
            matrix.codewords[i] = best;
    }
    if (static_cast<int>(matrix.erasures.size()) > ecCount - 2) return false;
    matrix.rows = rows;
    matrix.columns = columns;
    matrix.ecLevel = ecLevel;
    matrix.compact = !stop && !fromStop && stopsSeen == 0 && rightIndicators * 4 < static_cast<int>(reads.size());

    // corners: which end of the edges holds the first row
    const bool firstAtA = tRow0 / static_cast<float>(nRow0) < tRowLast / static_cast<float>(nRowLast);
    const TPoint topEdge = firstAtA ? start.a : start.b;
    const TPoint bottomEdge = firstAtA ? start.b : start.a;
    TPoint topStart = topEdge, bottomStart = bottomEdge, topEnd, bottomEnd;
    if (stop) {
        topEnd = firstAtA ? b0 : b1;
        bottomEnd = firstAtA ? b1 : b0;
    } else {
        const float width = static_cast<float>(17 * (columns + (matrix.compact ? 2 : 4)) + 1) * m;
        topEnd = topEdge + reading * width;
        bottomEnd = bottomEdge + reading * width;
        if (fromStop) {
            std::swap(topStart, topEnd);
            std::swap(bottomStart, bottomEnd);
        }
    }
    matrix.corners = {TResultPoint(topStart.x, topStart.y), TResultPoint(topEnd.x, topEnd.y),
                      TResultPoint(bottomEnd.x, bottomEnd.y), TResultPoint(bottomStart.x, bottomStart.y)};
    return true;
}

} // namespace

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

void locatePdf417(const TBitMatrix& image, const std::function<bool(const TPdf417Matrix&)>& accept) {
    const int width = image.width();
    const int height = image.height();
    if (width < 20 || height < 8) return;
    const int step = std::max(2, std::min(width, height) / 300);
    THitGroups groups;
    TRuns runs;
    // colour changes per pixel along the rows, to size the other lines' storage at once
    long changes = 0;
    long scanned = 0;
    for (int y = step / 2; y < height; y += step) {
        rowRuns(image, y, runs);
        changes += runs.count();
        scanned += width;
        findHits(
            runs, y, 0,
            [y](int x) {
                return TPoint{static_cast<float>(x), static_cast<float>(y) + 0.5F};
            },
            groups);
    }
    std::vector<TRuns> columns;
    const float density =
        std::min(1.0F, 1.3F * static_cast<float>(changes) / static_cast<float>(std::max(1L, scanned)));
    columnRuns(image, step / 2, step, density, columns);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int x = step / 2 + static_cast<int>(i) * step;
        findHits(
            columns[i], x, 1,
            [x](int y) {
                return TPoint{static_cast<float>(x) + 0.5F, static_cast<float>(y)};
            },
            groups);
    }
    // diagonals, for flat symbols turned by about 45 degrees that no row or column crosses whole
    const int diagonalStep = 3 * step;
    for (int anti = 0; anti < 2; ++anti) {
        const int first = (anti ? 0 : -(height - 1)) + diagonalStep / 2;
        std::vector<TRuns> diagonals;
        diagonalRuns(image, anti != 0, first, diagonalStep, density, diagonals);
        for (std::size_t i = 0; i < diagonals.size(); ++i) {
            const int c = first + static_cast<int>(i) * diagonalStep;
            // the corner before the diagonal's pixel k
            const int y0 = anti ? std::max(0, c - (width - 1)) : std::max(0, -c);
            const TPoint origin = anti ? TPoint{static_cast<float>(c - y0 + 1), static_cast<float>(y0)}
                                       : TPoint{static_cast<float>(c + y0), static_cast<float>(y0)};
            const float dx = anti ? -1.0F : 1.0F;
            findHits(
                diagonals[i], c, 2 + anti,
                [origin, dx](int k) {
                    return TPoint{origin.x + dx * static_cast<float>(k), origin.y + static_cast<float>(k)};
                },
                groups);
        }
    }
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
