// Finding postal bar rows: the view's dark runs joined into shapes (two rows' runs that touch,
// corners included, belong to one shape), each shape's size and direction from its moments, bars
// chained from neighbour to neighbour across their length at an even pitch, and each bar's top and
// bottom, measured along the row's up, sorted into a high and a low level on each side.

#include "barcode/Postal/BarRows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace barcode::postal {

namespace {

// Views with more runs than this are not searched (a picture of noise).
constexpr size_t MAX_RUNS = 1 << 22;

struct TRun {
    int y, x0, x1; // [x0, x1) on row y
};

// A dark shape's moments and box.
struct TMoments {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A shape that may be a bar: its centre, its length and width (as a rectangle with the same
// moments), its long axis and its second moments about the centre.
struct TShape {
    float x = 0, y = 0, length = 0, width = 0, ax = 0, ay = 0;
    float cxx = 0, cyy = 0, cxy = 0;
    bool used = false;
};

int find(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

void unite(std::vector<int>& parent, int a, int b) {
    a = find(parent, a);
    b = find(parent, b);
    if (a == b) return;
    if (a < b)
        parent[static_cast<size_t>(b)] = a;
    else
        parent[static_cast<size_t>(a)] = b;
}

// The first x at or after `x` whose bit is `set`, or `width`.
int nextWith(const uint32_t* row, int words, int width, int x, bool set) {
    int w = x >> 5;
    if (w >= words) return width;
    uint32_t word = (set ? row[w] : ~row[w]) & (~0u << (x & 31));
    while (word == 0) {
        if (++w >= words) return width;
        word = set ? row[w] : ~row[w];
    }
    return std::min(width, (w << 5) + std::countr_zero(word));
}

// The dark shapes of the view that are shaped like bars.
std::vector<TShape> barShapes(const TBitMatrix& bits) {
    const int width = bits.width(), height = bits.height(), words = bits.rowSize();
    std::vector<TRun> runs;
    std::vector<int> parent;
    size_t previousStart = 0, previousEnd = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = bits.bits().data() + static_cast<size_t>(y) * static_cast<size_t>(words);
        const size_t rowStart = runs.size();
        size_t j = previousStart;
        for (int x = nextWith(row, words, width, 0, true); x < width;) {
            const int end = nextWith(row, words, width, x, false);
            const int id = static_cast<int>(runs.size());
            runs.push_back({y, x, end});
            parent.push_back(id);
            // The previous row's runs that touch this one, corners included.
            while (j < previousEnd && runs[j].x1 < x) ++j;
            for (size_t k = j; k < previousEnd && runs[k].x0 <= end; ++k) unite(parent, id, static_cast<int>(k));
            if (runs.size() > MAX_RUNS) return {};
            x = end < width ? nextWith(row, words, width, end, true) : width;
        }
        previousStart = rowStart;
        previousEnd = runs.size();
    }
    std::vector<int> momentsOf(runs.size(), -1);
    std::vector<TMoments> moments;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int root = find(parent, static_cast<int>(i));
        int& m = momentsOf[static_cast<size_t>(root)];
        const TRun& r = runs[i];
        if (m < 0) {
            m = static_cast<int>(moments.size());
            moments.push_back({0, 0, 0, 0, 0, 0, r.x0, r.y, r.x1 - 1, r.y});
        }
        TMoments& s = moments[static_cast<size_t>(m)];
        const double n = r.x1 - r.x0, y = r.y;
        const auto squares = [](double k) { return k * (k + 1) * (2 * k + 1) / 6; }; // 0² + ... + k²
        const double sx = (static_cast<double>(r.x0) + r.x1 - 1) * n / 2;
        s.n += n;
        s.sx += sx;
        s.sy += y * n;
        s.sxx += squares(r.x1 - 1) - squares(r.x0 - 1);
        s.syy += y * y * n;
        s.sxy += y * sx;
        s.left = std::min(s.left, r.x0);
        s.right = std::max(s.right, r.x1 - 1);
        s.bottom = std::max(s.bottom, r.y);
    }
    std::vector<TShape> shapes;
    const int longest = std::max(width, height) / 3 + 8;
    for (const TMoments& s : moments) {
        if (s.n < 3 || s.right - s.left > longest || s.bottom - s.top > longest) continue;
        const double mx = s.sx / s.n, my = s.sy / s.n;
        const double cxx = s.sxx / s.n - mx * mx, cyy = s.syy / s.n - my * my, cxy = s.sxy / s.n - mx * my;
        const double half = (cxx + cyy) / 2, root = std::sqrt(((cxx - cyy) / 2) * ((cxx - cyy) / 2) + cxy * cxy);
        const double length = std::sqrt(12 * (half + root) + 1), width2 = 12 * (half - root) + 1;
        const double barWidth = std::sqrt(std::max(width2, 1.0));
        // A filled rectangle, up to sixteen times as long as wide.
        const double fill = s.n / (length * barWidth);
        if (fill < 0.55 || fill > 1.4 || length > 16 * barWidth) continue;
        const double angle = 0.5 * std::atan2(2 * cxy, cxx - cyy);
        shapes.push_back({static_cast<float>(mx + 0.5), static_cast<float>(my + 0.5), static_cast<float>(length),
                          static_cast<float>(barWidth), static_cast<float>(std::cos(angle)),
                          static_cast<float>(std::sin(angle)), static_cast<float>(cxx), static_cast<float>(cyy),
                          static_cast<float>(cxy)});
    }
    return shapes;
}

// The row's frame: `up` along the bars (their mean long axis, to the left of the direction from
// the first bar to the last) and `along` across them, at right angles to the bars; a picture
// taken at a slant shears the bars against the row's own direction.
struct TFrame {
    float ux = 0, uy = 0, ex = 0, ey = 0;
};

std::optional<TFrame> frameOf(const std::vector<TShape>& shapes, const std::vector<int>& chain) {
    const TShape& a = shapes[static_cast<size_t>(chain.front())];
    const TShape& b = shapes[static_cast<size_t>(chain.back())];
    const float dx = b.x - a.x, dy = b.y - a.y;
    // The left of (dx, dy), with y pointing down.
    const float lx = dy, ly = -dx;
    float sx = 0, sy = 0;
    for (int i : chain) {
        const TShape& s = shapes[static_cast<size_t>(i)];
        if (s.length < 2 * s.width) continue;
        const float sign = s.ax * lx + s.ay * ly >= 0 ? 1.0f : -1.0f;
        sx += sign * s.ax;
        sy += sign * s.ay;
    }
    const float norm = std::hypot(sx, sy);
    if (!(norm > 0)) return std::nullopt;
    TFrame f;
    f.ux = sx / norm;
    f.uy = sy / norm;
    f.ex = -f.uy;
    f.ey = f.ux;
    if (f.ex * dx + f.ey * dy <= 0) return std::nullopt;
    return f;
}

// How one side of the bars (their tops, or their bottoms) lies: all on one level, on two levels
// (`high` telling which bar reaches the upper one), or neither clearly.
enum class TLevels { One, Two, Unclear };

TLevels sortLevels(const std::vector<float>& along, const std::vector<float>& value, float barHeight,
                   std::vector<bool>& high) {
    const size_t n = value.size();
    high.assign(n, false);
    // Lines of one slope through each group: the row may run a little askew to the bars' middle.
    std::array<double, 2> intercept{}, lineSlope{};
    const auto fit = [&](bool twoGroups) {
        std::array<double, 2> count{}, meanT{}, meanV{};
        for (size_t i = 0; i < n; ++i) {
            const size_t g = twoGroups && high[i] ? 1 : 0;
            count[g] += 1;
            meanT[g] += along[i];
            meanV[g] += value[i];
        }
        for (size_t g = 0; g < 2; ++g)
            if (count[g] > 0) meanT[g] /= count[g], meanV[g] /= count[g];
        double num = 0, den = 0;
        for (size_t i = 0; i < n; ++i) {
            const size_t g = twoGroups && high[i] ? 1 : 0;
            num += (along[i] - meanT[g]) * (value[i] - meanV[g]);
            den += (along[i] - meanT[g]) * (along[i] - meanT[g]);
        }
        const double slope = den > 0 ? num / den : 0;
        for (size_t g = 0; g < 2; ++g) intercept[g] = meanV[g] - slope * meanT[g], lineSlope[g] = slope;
        return count;
    };
    fit(false);
    double maxOff = 0, mean = 0;
    for (size_t i = 0; i < n; ++i) {
        const double r = value[i] - intercept[0] - lineSlope[0] * along[i];
        maxOff = std::max(maxOff, std::abs(r));
        mean += r / static_cast<double>(n);
    }
    if (maxOff <= 0.1 * barHeight) return TLevels::One;
    for (size_t i = 0; i < n; ++i) high[i] = value[i] - intercept[0] - lineSlope[0] * along[i] > mean;
    for (int round = 0; round < 4; ++round) {
        const std::array<double, 2> count = fit(true);
        if (count[0] == 0 || count[1] == 0) return TLevels::Unclear;
        for (size_t i = 0; i < n; ++i) {
            const double low = value[i] - intercept[0] - lineSlope[0] * along[i];
            const double up = value[i] - intercept[1] - lineSlope[1] * along[i];
            high[i] = std::abs(up) < std::abs(low);
        }
    }
    const std::array<double, 2> count = fit(true);
    if (count[0] == 0 || count[1] == 0) return TLevels::Unclear;
    const double gap = intercept[1] - intercept[0];
    if (!(gap >= 0.18 * barHeight)) return TLevels::Unclear;
    for (size_t i = 0; i < n; ++i) {
        const size_t g = high[i] ? 1 : 0;
        if (std::abs(value[i] - intercept[g] - lineSlope[g] * along[i]) > 0.3 * gap) return TLevels::Unclear;
    }
    return TLevels::Two;
}

// The states of a chain's bars, the row's up being the left of the direction from first to last.
std::optional<std::vector<TBar>> classify(const std::vector<TShape>& shapes, const std::vector<int>& chain) {
    const std::optional<TFrame> frame = frameOf(shapes, chain);
    if (!frame) return std::nullopt;
    const float ux = frame->ux, uy = frame->uy, ex = frame->ex, ey = frame->ey;
    std::vector<float> along, tops, bottoms, lengths;
    for (int i : chain) {
        const TShape& s = shapes[static_cast<size_t>(i)];
        const float q = s.x * ux + s.y * uy;
        const float variance = ux * ux * s.cxx + 2 * ux * uy * s.cxy + uy * uy * s.cyy;
        const float length = std::sqrt(std::max(0.0f, 12 * variance + 1));
        along.push_back(s.x * ex + s.y * ey);
        tops.push_back(q + length / 2);
        bottoms.push_back(q - length / 2);
        lengths.push_back(length);
    }
    std::vector<float> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    const float barHeight = sorted[sorted.size() * 9 / 10];
    std::vector<bool> upper, lower;
    const TLevels topLevels = sortLevels(along, tops, barHeight, upper);
    std::vector<float> depths(bottoms.size());
    std::transform(bottoms.begin(), bottoms.end(), depths.begin(), [](float v) { return -v; });
    const TLevels bottomLevels = sortLevels(along, depths, barHeight, lower);
    if (topLevels == TLevels::Unclear || bottomLevels == TLevels::Unclear) return std::nullopt;
    if (topLevels == TLevels::One && bottomLevels == TLevels::One) return std::nullopt;
    std::vector<TBar> bars;
    for (size_t i = 0; i < chain.size(); ++i) {
        const bool goesUp = topLevels == TLevels::One || upper[i];
        const bool goesDown = bottomLevels == TLevels::One || lower[i];
        bars.push_back(goesUp ? (goesDown ? TBar::Full : TBar::Ascender)
                              : (goesDown ? TBar::Descender : TBar::Tracker));
    }
    return bars;
}

// The shapes within `reach` of (x, y), by the index of shapes sorted by x.
template <typename Visit>
void forNear(const std::vector<TShape>& shapes, const std::vector<int>& byX, float x, float y, float reach,
             Visit&& visit) {
    const auto from = std::lower_bound(byX.begin(), byX.end(), x - reach,
                                       [&](int i, float v) { return shapes[static_cast<size_t>(i)].x < v; });
    for (auto it = from; it != byX.end() && shapes[static_cast<size_t>(*it)].x <= x + reach; ++it)
        if (std::abs(shapes[static_cast<size_t>(*it)].y - y) <= reach) visit(*it);
}

// The bars after `seed` in one direction (+1 or -1 across the bars), each the nearest at the
// row's pitch with the seed's width, sharing the tracker band with the bar before it. The bars'
// direction is followed as it turns along a row seen at a slant.
std::vector<int> walk(const std::vector<TShape>& shapes, const std::vector<int>& byX, int seed, float direction) {
    const TShape& s = shapes[static_cast<size_t>(seed)];
    float ax = s.ax, ay = s.ay;
    std::vector<int> found;
    float pitch = 0, longest = s.length;
    int current = seed;
    while (static_cast<int>(found.size()) < MAX_BARS) {
        const TShape& c = shapes[static_cast<size_t>(current)];
        const float nx = -ay * direction, ny = ax * direction;
        const float low = pitch > 0 ? 0.7f * pitch : 1.3f * s.width;
        const float high = pitch > 0 ? 1.35f * pitch : 5.0f * s.width;
        int best = -1;
        float bestStep = 0;
        forNear(shapes, byX, c.x, c.y, high + 0.5f * longest, [&](int j) {
            if (j == current || j == seed) return;
            const TShape& o = shapes[static_cast<size_t>(j)];
            if (std::abs(o.width - s.width) > 0.35f * s.width + 1.0f) return;
            const float vx = o.x - c.x, vy = o.y - c.y;
            const float step = vx * nx + vy * ny;
            if (step < low || step > high) return;
            // The two bars share the tracker band: their spans along the bars overlap.
            const float sideways = vx * ax + vy * ay;
            if (std::abs(sideways) > (c.length + o.length) / 2 - 0.5f * s.width) return;
            if (o.length > 1.8f * longest) return;
            // A long shape lies along the bars.
            if (o.length >= 2 * o.width && std::abs(o.ax * nx + o.ay * ny) > 0.2f) return;
            if (best < 0 || step < bestStep) best = j, bestStep = step;
        });
        if (best < 0) break;
        const TShape& next = shapes[static_cast<size_t>(best)];
        pitch = pitch > 0 ? 0.8f * pitch + 0.2f * bestStep : bestStep;
        longest = std::max(longest, next.length);
        if (next.length >= 2 * next.width) {
            const float sign = next.ax * ax + next.ay * ay >= 0 ? 1.0f : -1.0f;
            ax = sign * next.ax;
            ay = sign * next.ay;
        }
        found.push_back(best);
        current = best;
    }
    return found;
}

// The pitch from bar to bar, measured across the bars, is even and the bars are of one width.
bool evenChain(const std::vector<TShape>& shapes, const std::vector<int>& chain) {
    const std::optional<TFrame> frame = frameOf(shapes, chain);
    if (!frame) return false;
    const float ex = frame->ex, ey = frame->ey;
    std::vector<float> steps, widths;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const TShape& p = shapes[static_cast<size_t>(chain[i])];
        const TShape& q = shapes[static_cast<size_t>(chain[i + 1])];
        steps.push_back((q.x - p.x) * ex + (q.y - p.y) * ey);
    }
    for (int i : chain) widths.push_back(shapes[static_cast<size_t>(i)].width);
    std::sort(steps.begin(), steps.end());
    std::sort(widths.begin(), widths.end());
    const float pitch = steps[steps.size() / 2], width = widths[widths.size() / 2];
    return steps.front() >= 0.7f * pitch && steps.back() <= 1.35f * pitch && widths.front() >= 0.5f * width &&
           widths.back() <= 1.6f * width + 1.0f && width <= 0.8f * pitch;
}

} // namespace

std::vector<TBarRow> findBarRows(const TBitMatrix& bits) {
    std::vector<TBarRow> rows;
    std::vector<TShape> shapes = barShapes(bits);
    if (static_cast<int>(shapes.size()) < MIN_BARS) return rows;
    std::vector<int> byX(shapes.size());
    for (size_t i = 0; i < byX.size(); ++i) byX[i] = static_cast<int>(i);
    std::sort(byX.begin(), byX.end(),
              [&](int a, int b) { return shapes[static_cast<size_t>(a)].x < shapes[static_cast<size_t>(b)].x; });
    for (int seed : byX) {
        TShape& s = shapes[static_cast<size_t>(seed)];
        if (s.used || s.length < 2.2f * s.width) continue;
        s.used = true;
        std::vector<int> chain = walk(shapes, byX, seed, -1);
        std::reverse(chain.begin(), chain.end());
        chain.push_back(seed);
        const std::vector<int> after = walk(shapes, byX, seed, +1);
        chain.insert(chain.end(), after.begin(), after.end());
        if (static_cast<int>(chain.size()) < MIN_BARS || static_cast<int>(chain.size()) > MAX_BARS) continue;
        for (int i : chain) shapes[static_cast<size_t>(i)].used = true;
        if (!evenChain(shapes, chain)) continue;
        std::optional<std::vector<TBar>> bars = classify(shapes, chain);
        if (!bars) continue;
        const TShape& first = shapes[static_cast<size_t>(chain.front())];
        const TShape& last = shapes[static_cast<size_t>(chain.back())];
        rows.push_back({std::move(*bars), TResultPoint(first.x, first.y), TResultPoint(last.x, last.y)});
    }
    return rows;
}

} // namespace barcode::postal
