#include "barcode/HanXin/HanXinDetector.h"

#include <algorithm>
#include <cmath>

#include "barcode/Common/BitArray.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/HanXin/HanXinDecoder.h"
#include "barcode/HanXin/HanXinLayout.h"
#include "barcode/Model/DefaultGridSampler.h"

namespace barcode::hanxin {

namespace {

// Rows looked at for finders: every second one finds the squares of 1.5-pixel modules.
constexpr int ROW_STEP = 2;
// Finder sightings kept per view before they are merged; bounds the work on busy pictures.
constexpr int MAX_SIGHTINGS = 2000;
// Arrangements tried per view.
constexpr size_t MAX_ARRANGEMENTS = 24;
// Finder pairs looked at as a diagonal before they are ranked.
constexpr size_t MAX_PAIRS = 400;

enum ERole { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_RIGHT = 2, BOTTOM_LEFT = 3 };

// Square centres of the four finders in module units, for a side of n modules.
std::array<std::array<float, 2>, 4> squareCentres(float n) {
    return {{{5.5f, 5.5f}, {n - 5.5f, 5.5f}, {n - 5.5f, n - 5.5f}, {1.5f, n - 1.5f}}};
}

// Where each finder's L corner points, in module units.
constexpr std::array<std::array<int, 2>, 4> CORNER_SIDES = {{{-1, -1}, {1, -1}, {1, 1}, {1, -1}}};

// Runs outward from the square: its own (the three), then light, dark, light, dark of one module.
bool outwardRatios(const std::array<int, 5>& runs) {
    int total = 0;
    for (int run : runs) {
        if (run <= 0) return false;
        total += run;
    }
    if (total < 7) return false;
    const float unit = static_cast<float>(total) / 7.0f;
    if (std::abs(static_cast<float>(runs[0]) - 3.0f * unit) > 1.4f * unit) return false;
    for (size_t i = 1; i < 5; ++i)
        if (std::abs(static_cast<float>(runs[i]) - unit) > 0.7f * unit) return false;
    return true;
}

struct TCrossing {
    float centre = 0; // of the square's run, along the line, in pixel edges
    int total = 0;    // the five runs together
};

// Along the line through dark pixel (x, y) in direction (dx, dy): the square's run, and on side
// `side` (+1 along the direction, -1 against it) the four runs of the L's arms.
std::optional<TCrossing> crossCheck(const TBitMatrix& image, int x, int y, int dx, int dy, int side, int maxRun) {
    if (!image.getBit(x, y)) return std::nullopt;
    const auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < image.width() && py < image.height(); };
    int back = 0, ahead = 0;
    while (inside(x - (back + 1) * dx, y - (back + 1) * dy) && image.getBit(x - (back + 1) * dx, y - (back + 1) * dy) &&
           back <= maxRun)
        ++back;
    while (inside(x + (ahead + 1) * dx, y + (ahead + 1) * dy) &&
           image.getBit(x + (ahead + 1) * dx, y + (ahead + 1) * dy) && ahead <= maxRun)
        ++ahead;
    if (back + ahead + 1 > 3 * maxRun) return std::nullopt;
    std::array<int, 5> runs{back + ahead + 1, 0, 0, 0, 0};
    int px = x + (side > 0 ? ahead + 1 : -(back + 1)) * dx, py = y + (side > 0 ? ahead + 1 : -(back + 1)) * dy;
    for (size_t part = 1; part < 5; ++part) {
        const bool wantDark = part % 2 == 0;
        while (inside(px, py) && image.getBit(px, py) == wantDark && runs[part] <= maxRun) {
            ++runs[part];
            px += side * dx;
            py += side * dy;
        }
        if (runs[part] > maxRun) return std::nullopt;
    }
    if (!outwardRatios(runs)) return std::nullopt;
    int total = 0;
    for (int run : runs) total += run;
    return TCrossing{static_cast<float>(ahead - back + 1) / 2.0f, total};
}

int sign(float v) { return v < 0 ? -1 : 1; }

} // namespace

std::vector<TFinder> findFinders(const TBitMatrix& image, int maxCount) {
    std::vector<TFinder> found;
    const int width = image.width(), height = image.height();
    TBitArray row(width);
    const int maxRun = std::max(4, std::min(width, height) / 10);
    int sightings = 0;
    for (int y = 0; y < height && sightings < MAX_SIGHTINGS; y += ROW_STEP) {
        image.getRow(y, row);
        std::array<int, 5> starts{}, runs{};
        int count = 0;
        int x = row.getNextSet(0);
        while (x < width) {
            const bool isDark = row.getBit(x);
            const int end = isDark ? row.getNextUnset(x) : row.getNextSet(x);
            if (count == 5) {
                std::rotate(starts.begin(), starts.begin() + 1, starts.end());
                std::rotate(runs.begin(), runs.begin() + 1, runs.end());
                --count;
            }
            starts[static_cast<size_t>(count)] = x;
            runs[static_cast<size_t>(count)] = end - x;
            ++count;
            x = end;
            if (!isDark || count < 5) continue;
            // The square's run last (the L to its left) or first (to its right).
            int sx = 0;
            size_t square = 0;
            if (outwardRatios({runs[4], runs[3], runs[2], runs[1], runs[0]})) {
                sx = -1;
                square = 4;
            } else if (outwardRatios(runs)) {
                sx = 1;
                square = 0;
            } else {
                continue;
            }
            const int cx = starts[square] + runs[square] / 2;
            // Data beside a finder may pass for its L on the other side too: both are kept, and
            // the arrangement of the four corners tells which one is right.
            for (int sy : {-1, 1}) {
                const auto vertical = crossCheck(image, cx, y, 0, 1, sy, maxRun);
                if (!vertical) continue;
                const int cy = static_cast<int>(static_cast<float>(y) + vertical->centre);
                const auto horizontal = crossCheck(image, cx, cy, 1, 0, sx, maxRun);
                if (!horizontal) continue;
                ++sightings;
                const float fx = static_cast<float>(cx) + horizontal->centre;
                const float fy = static_cast<float>(y) + vertical->centre;
                const float ratio = static_cast<float>(vertical->total) / static_cast<float>(horizontal->total);
                if (ratio < 0.6f || ratio > 1.67f) continue;
                const float module = static_cast<float>(vertical->total + horizontal->total) / 14.0f;
                auto same = std::find_if(found.begin(), found.end(), [&](const TFinder& f) {
                    return f.sx == sx && f.sy == sy && std::abs(f.x - fx) < 1.5f * f.module &&
                           std::abs(f.y - fy) < 1.5f * f.module && std::abs(f.module - module) < 0.5f * f.module;
                });
                if (same != found.end()) {
                    const float n = static_cast<float>(same->hits);
                    same->x = (same->x * n + fx) / (n + 1);
                    same->y = (same->y * n + fy) / (n + 1);
                    same->module = (same->module * n + module) / (n + 1);
                    ++same->hits;
                } else {
                    found.push_back({fx, fy, module, sx, sy, 1});
                }
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const TFinder& a, const TFinder& b) { return a.hits > b.hits; });
    if (static_cast<int>(found.size()) > maxCount) found.resize(static_cast<size_t>(maxCount));
    return found;
}

std::vector<int> dimensionsFor(const TArrangement& arrangement) {
    std::vector<int> dimensions;
    const int nearest = 2 * static_cast<int>(std::lround((arrangement.dimension - 21.0f) / 2.0f)) + 21;
    for (int offset : {0, -2, 2, -4, 4, -6, 6}) {
        const int n = nearest + offset;
        if (versionOf(n)) dimensions.push_back(n);
    }
    return dimensions;
}

namespace {

struct TCompleted {
    std::array<int, 4> roles{-1, -1, -1, -1};
    std::array<std::array<float, 2>, 4> picture{};
};

// The arrangement's two finders give a similarity (turned and scaled, not mirrored) that tells
// where the other two should be for a side of `dimension` modules; the finders found there.
std::optional<TCompleted> complete(const std::vector<TFinder>& finders, const TArrangement& arrangement,
                                   int dimension) {
    const float n = static_cast<float>(dimension);
    const auto modules = squareCentres(n);
    TCompleted done;
    std::array<int, 4>& roles = done.roles;
    std::array<std::array<float, 2>, 4>& picture = done.picture;
    roles = arrangement.roles;
    size_t r0 = 4, r1 = 4;
    for (size_t r = 0; r < 4; ++r)
        if (roles[r] >= 0) (r0 == 4 ? r0 : r1) = r;
    if (r1 == 4) return std::nullopt;
    const TFinder& f0 = finders[static_cast<size_t>(roles[r0])];
    const TFinder& f1 = finders[static_cast<size_t>(roles[r1])];
    const float mx = modules[r1][0] - modules[r0][0], my = modules[r1][1] - modules[r0][1];
    const float px = f1.x - f0.x, py = f1.y - f0.y;
    const float norm = mx * mx + my * my;
    // (px + i py) = (a + i b)(mx + i my)
    const float a = (px * mx + py * my) / norm, b = (py * mx - px * my) / norm;
    const auto similar = [&](float u, float v) {
        const float du = u - modules[r0][0], dv = v - modules[r0][1];
        return std::array<float, 2>{f0.x + a * du - b * dv, f0.y + b * du + a * dv};
    };
    const float scale = std::hypot(a, b);
    const float tolerance = std::max(4.0f * scale, 0.08f * std::hypot(px, py));
    for (size_t r = 0; r < 4; ++r) {
        if (roles[r] >= 0) {
            const TFinder& f = finders[static_cast<size_t>(roles[r])];
            picture[r] = {f.x, f.y};
            continue;
        }
        picture[r] = similar(modules[r][0], modules[r][1]);
        // The side its L corner should point to, where the symbol's turn makes it clear.
        const float cu = static_cast<float>(CORNER_SIDES[r][0]), cv = static_cast<float>(CORNER_SIDES[r][1]);
        const float sideX = a * cu - b * cv, sideY = b * cu + a * cv;
        float best = tolerance;
        for (size_t k = 0; k < finders.size(); ++k) {
            const TFinder& f = finders[k];
            if (std::abs(sideX) > 0.3f * scale && f.sx != sign(sideX)) continue;
            if (std::abs(sideY) > 0.3f * scale && f.sy != sign(sideY)) continue;
            if (f.module > 1.5f * scale || scale > 1.5f * f.module) continue;
            const float d = std::hypot(f.x - picture[r][0], f.y - picture[r][1]);
            if (d < best) {
                best = d;
                roles[r] = static_cast<int>(k);
            }
        }
        if (roles[r] >= 0)
            picture[r] = {finders[static_cast<size_t>(roles[r])].x, finders[static_cast<size_t>(roles[r])].y};
    }
    return done;
}

} // namespace

std::optional<TGridCandidate> sampleArrangement(const TBitMatrix& image, const std::vector<TFinder>& finders,
                                                const TArrangement& arrangement, int dimension) {
    const float n = static_cast<float>(dimension);
    const auto modules = squareCentres(n);
    const std::optional<TCompleted> done = complete(finders, arrangement, dimension);
    if (!done) return std::nullopt;
    const std::array<int, 4>& roles = done->roles;
    std::array<std::array<float, 2>, 4> picture = done->picture;
    // Three finders seen: the fourth where the affine map of the three puts it.
    int seen = 0;
    for (int role : roles) seen += role >= 0;
    if (seen == 3) {
        size_t missing = 0;
        while (roles[missing] >= 0) ++missing;
        std::array<size_t, 3> known{};
        size_t k = 0;
        for (size_t r = 0; r < 4; ++r)
            if (r != missing) known[k++] = r;
        // Barycentric coordinates of the missing centre among the three known ones.
        const auto& p0 = modules[known[0]];
        const auto& p1 = modules[known[1]];
        const auto& p2 = modules[known[2]];
        const auto& q = modules[missing];
        const float det = (p1[0] - p0[0]) * (p2[1] - p0[1]) - (p2[0] - p0[0]) * (p1[1] - p0[1]);
        if (std::abs(det) < 1e-3f) return std::nullopt;
        const float l1 = ((q[0] - p0[0]) * (p2[1] - p0[1]) - (p2[0] - p0[0]) * (q[1] - p0[1])) / det;
        const float l2 = ((p1[0] - p0[0]) * (q[1] - p0[1]) - (q[0] - p0[0]) * (p1[1] - p0[1])) / det;
        const float l0 = 1 - l1 - l2;
        for (size_t c = 0; c < 2; ++c)
            picture[missing][c] = l0 * picture[known[0]][c] + l1 * picture[known[1]][c] + l2 * picture[known[2]][c];
    }
    try {
        const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
            modules[0][0], modules[0][1], modules[1][0], modules[1][1], modules[2][0], modules[2][1], modules[3][0],
            modules[3][1], picture[0][0], picture[0][1], picture[1][0], picture[1][1], picture[2][0], picture[2][1],
            picture[3][0], picture[3][1]);
        // The function information first, from its own modules alone: most arrangements and sizes
        // end here, before the whole grid is sampled.
        TBitMatrix info(dimension);
        for (const TInfoPositions& copy : functionInfoPositions(dimension))
            for (const auto& [x, y] : copy) {
                std::array<float, 2> p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                transform.transformPoints(p);
                if (std::isfinite(p[0]) && std::isfinite(p[1]) && p[0] >= 0 && p[1] >= 0 &&
                    p[0] < static_cast<float>(image.width()) && p[1] < static_cast<float>(image.height()) &&
                    image.getBit(static_cast<int>(p[0]), static_cast<int>(p[1])))
                    info.setBit(x, y, true);
            }
        if (!readFunctionInfo(info)) return std::nullopt;
        std::optional<TBitMatrix> grid = TDefaultGridSampler::sampleGrid(image, dimension, dimension, transform);
        if (!grid) return std::nullopt;
        std::array<float, 8> ends{0, 0, n, 0, n, n, 0, n};
        transform.transformPoints(ends);
        TGridCandidate candidate{std::move(*grid), {}, roles};
        for (size_t i = 0; i < 4; ++i) candidate.corners[i] = TResultPoint(ends[2 * i], ends[2 * i + 1]);
        return candidate;
    } catch (const EBarcodeError&) {
        return std::nullopt;
    }
}

std::vector<TArrangement> arrangementsOf(const std::vector<TFinder>& finders) {
    std::vector<TArrangement> arrangements;
    for (size_t i = 0; i < finders.size(); ++i)
        for (size_t j = i + 1; j < finders.size(); ++j) {
            const TFinder& a = finders[i];
            const TFinder& b = finders[j];
            if (a.module > 1.5f * b.module || b.module > 1.5f * a.module) continue;
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float distance = std::hypot(dx, dy), module = (a.module + b.module) / 2;
            // A diagonal: at least the smallest symbol's, and not far from 45 degrees.
            if (distance < 15.0f * module || std::abs(dx) < 0.4f * distance || std::abs(dy) < 0.4f * distance) continue;
            const int i1 = static_cast<int>(i), j1 = static_cast<int>(j);
            const float diagonal = distance / (std::sqrt(2.0f) * module);
            if (a.sx == -b.sx && a.sy == -b.sy && sign(dx) == -a.sx && sign(dy) == -a.sy) {
                // Top left and bottom right, facing each other: either may be the top left.
                TArrangement one, other;
                one.roles[TOP_LEFT] = i1;
                one.roles[BOTTOM_RIGHT] = j1;
                other.roles[TOP_LEFT] = j1;
                other.roles[BOTTOM_RIGHT] = i1;
                one.dimension = other.dimension = diagonal + 11.0f;
                arrangements.push_back(one);
                arrangements.push_back(other);
            } else if (a.sx == b.sx && a.sy == b.sy) {
                // Top right and bottom left point the same way, from the top right outwards.
                TArrangement one;
                const bool aFirst = sign(dx) == -a.sx && sign(dy) == -a.sy;
                if (!aFirst && !(sign(dx) == a.sx && sign(dy) == a.sy)) continue;
                one.roles[TOP_RIGHT] = aFirst ? i1 : j1;
                one.roles[BOTTOM_LEFT] = aFirst ? j1 : i1;
                one.dimension = diagonal + 7.0f;
                arrangements.push_back(one);
            }
            if (arrangements.size() >= MAX_PAIRS) break;
        }
    // The likeliest first: those whose other corners show finders too, then the most seen.
    std::vector<std::pair<int, TArrangement>> ranked;
    for (const TArrangement& arrangement : arrangements) {
        const std::vector<int> dimensions = dimensionsFor(arrangement);
        if (dimensions.empty()) continue;
        const std::optional<TCompleted> done = complete(finders, arrangement, dimensions.front());
        if (!done) continue;
        int score = 0;
        for (size_t r = 0; r < 4; ++r) {
            if (done->roles[r] < 0) continue;
            score += finders[static_cast<size_t>(done->roles[r])].hits;
            if (arrangement.roles[r] < 0) score += 1000;
        }
        ranked.push_back({score, arrangement});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    arrangements.clear();
    for (const auto& [score, arrangement] : ranked) {
        if (arrangements.size() >= MAX_ARRANGEMENTS) break;
        arrangements.push_back(arrangement);
    }
    return arrangements;
}

} // namespace barcode::hanxin
