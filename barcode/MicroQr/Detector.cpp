#include "barcode/MicroQr/Detector.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "barcode/Common/BitArray.h"
#include "barcode/Model/DefaultGridSampler.h"
#include "barcode/Common/Exceptions.h"

namespace barcode::microqr {

namespace {

// Rows looked at for finder patterns: every second one finds finders of 1.75-pixel modules.
constexpr int ROW_STEP = 2;
// Finder candidates kept per view before the costlier checks.
constexpr int MAX_RAW_CANDIDATES = 1000;
// Quiet-zone samples that may be dark (clutter, blur) around a symbol.
constexpr float MIN_QUIET_LIGHT = 0.85f;

struct TPoint {
    float x = 0;
    float y = 0;
};

TPoint operator+(TPoint a, TPoint b) { return {a.x + b.x, a.y + b.y}; }
TPoint operator-(TPoint a, TPoint b) { return {a.x - b.x, a.y - b.y}; }
TPoint operator*(TPoint a, float s) { return {a.x * s, a.y * s}; }
float length(TPoint a) { return std::hypot(a.x, a.y); }
float cross(TPoint a, TPoint b) { return a.x * b.y - a.y * b.x; }

bool dark(const TBitMatrix& image, TPoint p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.y < 0 || p.x >= static_cast<float>(image.width()) ||
        p.y >= static_cast<float>(image.height()))
        return false;
    return image.getBit(static_cast<int>(p.x), static_cast<int>(p.y));
}

// The image of a point in module units; raises EArithmeticError for a degenerate transform.
TPoint map(const TPerspectiveTransform& transform, float x, float y) {
    std::array<float, 2> point{x, y};
    transform.transformPoints(point);
    return {point[0], point[1]};
}

// Run lengths dark, light, dark (3), light, dark in the proportion 1:1:3:1:1.
bool finderRatios(const std::array<int, 5>& runs) {
    int total = 0;
    for (int run : runs) {
        if (run <= 0) return false;
        total += run;
    }
    if (total < 7) return false;
    const float module = static_cast<float>(total) / 7.0f;
    const float tolerance = std::max(module * 0.6f, 1.0f);
    return std::abs(module - static_cast<float>(runs[0])) < tolerance &&
           std::abs(module - static_cast<float>(runs[1])) < tolerance &&
           std::abs(3.0f * module - static_cast<float>(runs[2])) < 3.0f * tolerance &&
           std::abs(module - static_cast<float>(runs[3])) < tolerance &&
           std::abs(module - static_cast<float>(runs[4])) < tolerance;
}

// The finder's proportions along the line through (x, y) in direction (dx, dy), no run longer
// than maxRun; the centre of the middle run along that line (as an offset from (x, y), pixel
// edges) and the total length.
struct TCrossing {
    float offset = 0;
    int total = 0;
};

std::optional<TCrossing> crossCheck(const TBitMatrix& image, int x, int y, int dx, int dy, int maxRun) {
    if (!image.getBit(x, y)) return std::nullopt;
    const auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < image.width() && py < image.height(); };
    // Runs away from the centre: dark (part of the centre), light, dark.
    auto walk = [&](int sign, std::array<int, 3>& runs) {
        int px = x, py = y;
        if (sign > 0) {
            px += dx;
            py += dy;
        }
        for (int part = 0; part < 3; ++part) {
            const bool wantDark = part != 1;
            while (inside(px, py) && image.getBit(px, py) == wantDark && runs[static_cast<size_t>(part)] <= maxRun) {
                ++runs[static_cast<size_t>(part)];
                px += sign * dx;
                py += sign * dy;
            }
            if (runs[static_cast<size_t>(part)] > maxRun) return false;
        }
        return true;
    };
    std::array<int, 3> back{0, 0, 0}, ahead{0, 0, 0};
    if (!walk(-1, back) || !walk(1, ahead)) return std::nullopt;
    const std::array<int, 5> runs{back[2], back[1], back[0] + ahead[0], ahead[1], ahead[2]};
    if (!finderRatios(runs)) return std::nullopt;
    int total = 0;
    for (int run : runs) total += run;
    return TCrossing{static_cast<float>(ahead[0] - back[0] + 2) / 2.0f, total};
}

} // namespace

std::vector<TFinderCandidate> TDetector::findFinders(int maxCount) const {
    std::vector<TFinderCandidate> found;
    const int width = FImage.width(), height = FImage.height();
    TBitArray row(width);
    const int maxRun = std::min(width, height) / 8;
    for (int y = 0; y < height && static_cast<int>(found.size()) < MAX_RAW_CANDIDATES; y += ROW_STEP) {
        FImage.getRow(y, row);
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
            if (!isDark || count < 5 || !finderRatios(runs)) continue;
            // Confirm across the row, then along it again through the corrected centre.
            const int cx = starts[2] + runs[2] / 2;
            const auto vertical = crossCheck(FImage, cx, y, 0, 1, maxRun);
            if (!vertical) continue;
            const float fy = static_cast<float>(y) + vertical->offset;
            const int cy = static_cast<int>(fy);
            const auto horizontal = crossCheck(FImage, cx, cy, 1, 0, maxRun);
            if (!horizontal) continue;
            const float fx = static_cast<float>(cx) + horizontal->offset;
            const float ratio = static_cast<float>(vertical->total) / static_cast<float>(horizontal->total);
            if (ratio < 0.6f || ratio > 1.67f) continue;
            const float module = static_cast<float>(vertical->total + horizontal->total) / 14.0f;
            auto same = std::find_if(found.begin(), found.end(), [&](const TFinderCandidate& c) {
                return std::abs(c.x - fx) < 1.5f * c.moduleSize && std::abs(c.y - fy) < 1.5f * c.moduleSize &&
                       std::abs(c.moduleSize - module) < 0.5f * c.moduleSize;
            });
            if (same != found.end()) {
                const float n = static_cast<float>(same->hits);
                same->x = (same->x * n + fx) / (n + 1);
                same->y = (same->y * n + fy) / (n + 1);
                same->moduleSize = (same->moduleSize * n + module) / (n + 1);
                ++same->hits;
            } else {
                found.push_back({fx, fy, module, 1});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TFinderCandidate& a, const TFinderCandidate& b) { return a.hits > b.hits; });
    if (static_cast<int>(found.size()) > maxCount) found.resize(static_cast<size_t>(maxCount));
    return found;
}

namespace {

// The four outer corners of the finder's dark ring, in order around it, or nothing when the ring
// is not a closed shape of its own near the expected size.
std::optional<std::array<TPoint, 4>> ringCorners(const TBitMatrix& image, const TFinderCandidate& finder) {
    const float module = finder.moduleSize;
    const int cx = static_cast<int>(finder.x), cy = static_cast<int>(finder.y);
    if (!image.getBit(cx, cy)) return std::nullopt;
    // From the centre square across the light gap onto the ring.
    const int limit = static_cast<int>(3.0f * module) + 2;
    int x = cx, steps = 0;
    while (x >= 0 && image.getBit(x, cy) && steps++ <= limit) --x;
    steps = 0;
    while (x >= 0 && !image.getBit(x, cy) && steps++ <= limit) --x;
    if (x < 0 || !image.getBit(x, cy)) return std::nullopt;

    // Flood fill of the ring, which must stay inside a box of a little more than its diagonal.
    const int radius = static_cast<int>(6.0f * module) + 3;
    const int left = std::max(0, cx - radius), top = std::max(0, cy - radius);
    const int right = std::min(image.width() - 1, cx + radius), bottom = std::min(image.height() - 1, cy + radius);
    const int boxWidth = right - left + 1;
    if (boxWidth <= 0 || bottom < top) return std::nullopt;
    std::vector<uint8_t> seen(static_cast<size_t>(boxWidth) * static_cast<size_t>(bottom - top + 1), 0);
    const auto cell = [&](int px, int py) -> uint8_t& {
        return seen[static_cast<size_t>(py - top) * static_cast<size_t>(boxWidth) + static_cast<size_t>(px - left)];
    };
    std::vector<std::pair<int, int>> stack{{x, cy}}, pixels;
    cell(x, cy) = 1;
    const size_t maxPixels = static_cast<size_t>(40.0f * module * module) + 64;
    while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        pixels.push_back({px, py});
        if (pixels.size() > maxPixels) return std::nullopt;
        // Reaching the box inside the picture: joined to something larger than a finder.
        if ((px == left && left > 0) || (py == top && top > 0) || (px == right && right < image.width() - 1) ||
            (py == bottom && bottom < image.height() - 1))
            return std::nullopt;
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}}) {
            if (nx < left || ny < top || nx > right || ny > bottom) continue;
            uint8_t& mark = cell(nx, ny);
            if (mark || !image.getBit(nx, ny)) continue;
            mark = 1;
            stack.push_back({nx, ny});
        }
    }
    // The ring alone is about 24 modules of 49; much less is a fragment.
    if (static_cast<float>(pixels.size()) < 12.0f * module * module) return std::nullopt;

    TPoint centroid;
    for (const auto& [px, py] : pixels) centroid = centroid + TPoint{static_cast<float>(px), static_cast<float>(py)};
    centroid = centroid * (1.0f / static_cast<float>(pixels.size()));
    auto farthestFrom = [&](TPoint from) {
        TPoint best = from;
        float bestDistance = -1;
        for (const auto& [px, py] : pixels) {
            const TPoint p{static_cast<float>(px), static_cast<float>(py)};
            const float d = length(p - from);
            if (d > bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        return best;
    };
    const TPoint c0 = farthestFrom(centroid);
    const TPoint c2 = farthestFrom(c0);
    const TPoint diagonal = c2 - c0;
    TPoint c1 = c0, c3 = c0;
    float most = 0, least = 0;
    for (const auto& [px, py] : pixels) {
        const TPoint p{static_cast<float>(px), static_cast<float>(py)};
        const float side = cross(diagonal, p - c0);
        if (side > most) {
            most = side;
            c1 = p;
        }
        if (side < least) {
            least = side;
            c3 = p;
        }
    }
    const float diagonalSquared = diagonal.x * diagonal.x + diagonal.y * diagonal.y;
    if (diagonalSquared < 1 || most < 0.3f * diagonalSquared || -least < 0.3f * diagonalSquared) return std::nullopt;
    // From the centre of a corner pixel to its outer corner.
    std::array<TPoint, 4> corners{c0, c1, c2, c3};
    for (TPoint& c : corners) {
        const TPoint out = c - centroid;
        c = c + TPoint{0.5f + (out.x > 0 ? 0.5f : -0.5f), 0.5f + (out.y > 0 ? 0.5f : -0.5f)};
    }
    // Sides of one square: none much longer than another.
    float shortest = 1e9f, longest = 0;
    for (size_t i = 0; i < 4; ++i) {
        const float l = length(corners[(i + 1) % 4] - corners[i]);
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
    }
    if (longest > 1.6f * shortest || longest < 4.0f) return std::nullopt;
    return corners;
}

struct TTimingEnd {
    int dimension = 0;
    TPoint last; // centre of the last dark timing module
};

// Follows the timing pattern that leaves the finder along row 0 (or column 0 when `vertical`):
// alternate dark and light modules from module 8 on, each dark one re-centred on what the
// picture shows, until a dark module is missing; the symbol ends one module before that.
std::optional<TTimingEnd> followTiming(const TBitMatrix& image, const TPerspectiveTransform& transform, bool vertical) {
    const auto at = [&](float along, float across) {
        return vertical ? map(transform, across, along) : map(transform, along, across);
    };
    if (dark(image, at(7.5f, 0.5f)) || !dark(image, at(6.5f, 0.5f))) return std::nullopt;
    TPoint last = at(6.5f, 0.5f);
    TPoint step = at(7.5f, 0.5f) - last; // one module along the timing pattern
    const TPoint outward = at(8.5f, -0.5f) - at(8.5f, 0.5f);
    const float stepLength = length(step), outwardLength = length(outward);
    // Modules of less than a pixel, or of more than a picture can hold, are no symbol here.
    if (!(stepLength >= 0.8f && stepLength < 4096.0f && outwardLength >= 0.8f && outwardLength < 4096.0f))
        return std::nullopt;
    const TPoint along = step * (1.0f / stepLength), out = outward * (1.0f / outwardLength);
    const int maxWalk = static_cast<int>(1.5f * stepLength) + 2;

    for (int k = 8; k <= 20; k += 2) {
        const TPoint predicted = last + step * 2.0f;
        std::optional<TPoint> hit;
        for (float t : {0.0f, -0.2f, 0.2f, -0.35f, 0.35f})
            if (dark(image, predicted + step * t)) {
                hit = predicted + step * t;
                break;
            }
        if (!hit) {
            if (k < 12 || k > 18) return std::nullopt;
            return TTimingEnd{k - 1, last};
        }
        // The light module in between.
        if (dark(image, (last + *hit) * 0.5f) && k > 8) return std::nullopt;
        // Re-centre along the pattern, and across it from its outer (quiet-zone) edge.
        int back = 0, ahead = 0;
        while (back < maxWalk && dark(image, *hit - along * static_cast<float>(back + 1))) ++back;
        while (ahead < maxWalk && dark(image, *hit + along * static_cast<float>(ahead + 1))) ++ahead;
        if (back >= maxWalk || ahead >= maxWalk) return std::nullopt;
        TPoint centre = *hit + along * (static_cast<float>(ahead - back) / 2.0f);
        int outside = 0;
        while (outside < maxWalk && dark(image, centre + out * static_cast<float>(outside + 1))) ++outside;
        if (outside >= maxWalk) return std::nullopt;
        centre = centre + out * (static_cast<float>(outside) + 0.5f - 0.5f * outwardLength);
        if (k > 8) step = step * 0.5f + (centre - last) * 0.25f;
        last = centre;
    }
    return std::nullopt;
}

// Share of light samples two modules around the symbol, in the middle of its quiet zone.
float quietShare(const TBitMatrix& image, const TPerspectiveTransform& transform, int dimension) {
    int light = 0, total = 0;
    const float n = static_cast<float>(dimension);
    for (int i = -1; i <= dimension; ++i) {
        const float t = static_cast<float>(i) + 0.5f;
        for (const TPoint& m : {TPoint{t, -1.0f}, TPoint{t, n + 1.0f}, TPoint{-1.0f, t}, TPoint{n + 1.0f, t}}) {
            ++total;
            if (!dark(image, map(transform, m.x, m.y))) ++light;
        }
    }
    return static_cast<float>(light) / static_cast<float>(total);
}

TPerspectiveTransform moduleToImage(const std::array<TPoint, 4>& from, const std::array<TPoint, 4>& to) {
    return TPerspectiveTransform::quadrilateralToQuadrilateral(from[0].x, from[0].y, from[1].x, from[1].y, from[2].x,
                                                               from[2].y, from[3].x, from[3].y, to[0].x, to[0].y,
                                                               to[1].x, to[1].y, to[2].x, to[2].y, to[3].x, to[3].y);
}

} // namespace

std::vector<TGridCandidate> TDetector::gridsAround(const TFinderCandidate& finder) const {
    std::vector<TGridCandidate> grids;
    if (!(finder.moduleSize >= 0.8f) ||
        finder.moduleSize * 9.0f > static_cast<float>(std::min(FImage.width(), FImage.height())))
        return grids;
    const auto corners = ringCorners(FImage, finder);
    if (!corners) return grids;
    TPoint centre;
    for (const TPoint& c : *corners) centre = centre + c * 0.25f;

    try {
        for (size_t r = 0; r < 4; ++r) {
            // Outer corner first, then the corners along x and y of the symbol, which turn the
            // way the picture's axes do (a mirrored symbol is read transposed by the decoder).
            std::array<TPoint, 4> quad{(*corners)[r], (*corners)[(r + 1) % 4], (*corners)[(r + 2) % 4],
                                       (*corners)[(r + 3) % 4]};
            if (cross(quad[1] - quad[0], quad[3] - quad[0]) < 0) std::swap(quad[1], quad[3]);
            const TPerspectiveTransform finderOnly =
                moduleToImage({TPoint{0, 0}, TPoint{7, 0}, TPoint{7, 7}, TPoint{0, 7}}, quad);
            const auto alongRow = followTiming(FImage, finderOnly, false);
            const auto alongColumn = followTiming(FImage, finderOnly, true);
            if (!alongRow) continue;
            if (!alongColumn || alongColumn->dimension != alongRow->dimension) continue;
            const int dimension = alongRow->dimension;
            const float last = static_cast<float>(dimension) - 0.5f;
            const TPerspectiveTransform refined =
                moduleToImage({TPoint{3.5f, 3.5f}, TPoint{last, 0.5f}, TPoint{0, 0}, TPoint{0.5f, last}},
                              {centre, alongRow->last, quad[0], alongColumn->last});
            // Without perspective: the far corner completes the parallelogram.
            const TPerspectiveTransform affine = moduleToImage(
                {TPoint{0, 0}, TPoint{last, 0.5f}, TPoint{last + 0.5f, last + 0.5f}, TPoint{0.5f, last}},
                {quad[0], alongRow->last, alongRow->last + alongColumn->last - quad[0], alongColumn->last});
            for (const TPerspectiveTransform* transform : {&refined, &affine, &finderOnly}) {
                if (quietShare(FImage, *transform, dimension) < MIN_QUIET_LIGHT) continue;
                std::optional<TBitMatrix> grid =
                    TDefaultGridSampler::sampleGrid(FImage, dimension, dimension, *transform);
                if (!grid) continue;
                const float n = static_cast<float>(dimension);
                std::array<TResultPoint, 4> outline;
                const std::array<TPoint, 4> ends{TPoint{0, 0}, TPoint{n, 0}, TPoint{n, n}, TPoint{0, n}};
                for (size_t i = 0; i < 4; ++i) {
                    const TPoint p = map(*transform, ends[i].x, ends[i].y);
                    outline[i] = TResultPoint(p.x, p.y);
                }
                grids.push_back({std::move(*grid), outline});
            }
        }
    } catch (const EBarcodeError&) {
        // a degenerate geometry: no grid
    }
    return grids;
}

} // namespace barcode::microqr
