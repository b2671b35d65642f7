/*
 * Finds bullseyes in a black-and-white image, reads the core around them and samples the symbol's
 * modules. findBullseyes scans the rows for candidate centres; readCore fits a map from modules to
 * pixels around one, settles how the symbol lies and decodes its mode message; followGrid and
 * sampleSymbol then carry that map out to the symbol's edge. Throughout, module (0, 0) is the
 * centre of the bullseye, whole numbers are module centres and module edges lie at halves. The
 * stages share no state beyond the image and the structures handed from one to the next.
 */
#include "barcode/Aztec/AztecLocator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"

namespace barcode::aztec {

namespace {

constexpr double PI = std::numbers::pi;

// Normal equations of a linear least-squares problem in eight unknowns.
class TLeastSquares8 {
public:
    // Adds the products of the row to running sums, so the storage stays the same however many
    // equations come in. A row multiplied by k weighs k squared times as much, which fitRings uses
    // to hold two unknowns near zero.
    void add(const std::array<double, 8>& row, double rhs) {
        for (size_t i = 0; i < 8; ++i) {
            for (size_t j = 0; j < 8; ++j) FAta[i][j] += row[i] * row[j];
            FAtb[i] += row[i] * rhs;
        }
    }

    // Gauss-Jordan elimination with row pivoting, done on a copy so that the sums stay intact.
    // Returns nothing when the equations do not determine all eight unknowns.
    std::optional<std::array<double, 8>> solve() const {
        std::array<std::array<double, 9>, 8> m{};
        double largest = 0;
        for (size_t i = 0; i < 8; ++i) {
            for (size_t j = 0; j < 8; ++j) {
                m[i][j] = FAta[i][j];
                largest = std::max(largest, std::abs(m[i][j]));
            }
            m[i][8] = FAtb[i];
        }
        if (!(largest > 0) || !std::isfinite(largest)) return std::nullopt;
        for (size_t col = 0; col < 8; ++col) {
            size_t pivot = col;
            for (size_t r = col + 1; r < 8; ++r)
                if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
            // In a singular system only rounding noise is left as pivot. Measuring it against the
            // largest coefficient keeps the test independent of a common scale of the equations.
            if (!(std::abs(m[pivot][col]) > largest * 1e-13)) return std::nullopt;
            std::swap(m[col], m[pivot]);
            for (size_t r = 0; r < 8; ++r) {
                if (r == col) continue;
                const double f = m[r][col] / m[col][col];
                if (f == 0) continue;
                // The pivot row is already zero left of `col`, so the update starts there; column
                // 8 carries the right-hand side along.
                for (size_t c = col; c < 9; ++c) m[r][c] -= f * m[col][c];
            }
        }
        std::array<double, 8> x{};
        for (size_t i = 0; i < 8; ++i) {
            x[i] = m[i][8] / m[i][i];
            if (!std::isfinite(x[i])) return std::nullopt;
        }
        return x;
    }

private:
    std::array<std::array<double, 8>, 8> FAta{};
    std::array<double, 8> FAtb{};
};

using TMatrix3 = std::array<double, 9>;

// Matrices are stored row by row. The product applies `b` first and then `a`, which fixes the
// order in which the callers nest their steps.
TMatrix3 multiply(const TMatrix3& a, const TMatrix3& b) {
    TMatrix3 c{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            for (size_t k = 0; k < 3; ++k) c[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return c;
}

// A pixel of the view: 1 dark, 0 light (outside the view reads light).
int pixelAt(const TBitMatrix& image, double x, double y) {
    // Must come before the casts: converting a huge or NaN double to int is undefined. NaN fails
    // the comparisons and so reads light.
    if (!(x > -4 && y > -4 && x < image.width() + 4.0 && y < image.height() + 4.0)) return 0;
    // Rounding down rather than towards zero turns -0.5 into column -1, outside the view, instead
    // of column 0.
    return image.getBit(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))) ? 1 : 0;
}

// A point the map cannot place reads light, so callers that count modules need no separate error
// path.
int moduleAt(const TBitMatrix& image, const THomography& h, double u, double v) {
    double x = 0;
    double y = 0;
    if (!h.map(u, v, x, y)) return 0;
    return pixelAt(image, x, y);
}

// ------------------------------------------------------------------------------------------------
// The quick pass: rows whose runs read dark-light-dark-light-dark-light-dark-light-dark with the
// seven inner runs one module each, confirmed along the column and both diagonals.

// Runs outward from a pixel along (dx, dy): the steps at which the first four colour changes
// happen, and the step where the fifth run (the outer dark ring) ends or `limit`.
struct TArm {
    // Steps are counted from the starting pixel, which is step 0. Entry 0 ends the centre run and
    // entry 4 ends the outer dark ring; the entries are meaningful together only when `complete`
    // is set.
    std::array<int, 5> change{};
    bool complete = false;
};

// The starting pixel has to be dark, since the walk assumes that colour without looking;
// crossCheck tests it first.
TArm walkArm(const TBitMatrix& image, int x0, int y0, int dx, int dy, int limit, int maxRun) {
    TArm arm;
    int colour = 1;
    int found = 0;
    int last = 0;
    for (int k = 1; k <= limit; ++k) {
        // The walk begins inside the centre run and sees only about half of it, so that run gets
        // half the allowance. With maxRun 28 the first change must come by step 15, later ones
        // within 28 steps of the last.
        if (k - last > (found == 0 ? maxRun / 2 + 1 : maxRun)) {
            // The outer dark ring needs only its first module; an inner run this long is no ring.
            if (found < 4) return arm;
            arm.change[4] = k;
            arm.complete = true;
            return arm;
        }
        const int bit = image.getBit(x0 + k * dx, y0 + k * dy) ? 1 : 0;
        if (bit == colour) continue;
        arm.change[static_cast<size_t>(found++)] = k;
        last = k;
        colour = bit;
        if (found == 5) {
            arm.complete = true;
            return arm;
        }
    }
    if (found == 4) {
        // The outer dark ring runs on to the limit (it may join dark modules beyond it).
        arm.change[4] = limit + 1;
        arm.complete = true;
    }
    return arm;
}

// Seven runs light, dark, light, dark (the centre), light, dark, light of a bullseye, `total`
// long together: every light-dark pair about two modules (blur thins a lone dark centre and
// widens the light ring around it, but keeps the pairs), no run over two modules, and the two
// halves alike.
bool ringPattern(const std::array<int, 7>& runs, int total) {
    if (total < 7) return false;
    // A module is total / 7, so the integer tests say: a run is at most 2 modules, a neighbouring
    // pair 1.4 to 2.6 modules, and mirrored runs differ by at most 0.6 module plus one step. For
    // total 14 that allows runs up to 4, pairs of 3 to 5 and differences up to 2.
    for (size_t i = 0; i < 7; ++i) {
        if (runs[i] * 7 > total * 2) return false;
        if (i < 6) {
            const int pair = runs[i] + runs[i + 1];
            if (pair * 5 < total || pair * 35 > total * 13) return false;
        }
        if (std::abs(runs[i] - runs[6 - i]) * 7 * 5 > total * 3 + 35) return false;
    }
    return true;
}

// The seven inner runs through the centre along one direction as (minus arm, plus arm); true
// when they are alike and the outer dark runs are there. `total` receives their length in steps.
bool bullseyeRuns(const TArm& minus, const TArm& plus, int& total) {
    if (!minus.complete || !plus.complete) return false;
    // Both arms count the starting pixel, hence the minus one in the centre run: a centre three
    // pixels wide, entered in its middle, gives 2 on each side and 2 + 2 - 1 = 3.
    const std::array<int, 7> runs{minus.change[3] - minus.change[2], minus.change[2] - minus.change[1],
                                  minus.change[1] - minus.change[0], minus.change[0] + plus.change[0] - 1,
                                  plus.change[1] - plus.change[0],   plus.change[2] - plus.change[1],
                                  plus.change[3] - plus.change[2]};
    total = 0;
    for (int r : runs) total += r;
    if (!ringPattern(runs, total)) return false;
    const int outerMinus = minus.change[4] - minus.change[3];
    const int outerPlus = plus.change[4] - plus.change[3];
    // 2/35 of the total is 0.4 of a module. There is no upper bound, because the outer ring may
    // merge with dark modules beside it.
    return outerMinus * 35 >= total * 2 && outerPlus * 35 >= total * 2;
}

// Checks the bullseye along (dx, dy) through pixel (x, y); total run length in steps, or 0.
int crossCheck(const TBitMatrix& image, int x, int y, int dx, int dy, int limit, int& centreOffset2) {
    // A zero result leaves centreOffset2 as it was, so the caller has to test the result before
    // using the offset.
    if (!image.getBit(x, y)) return 0;
    // Runs are at most about 2 modules long (9 of them fill `limit`).
    const int maxRun = limit / 4 + 2;
    const TArm plus = walkArm(image, x, y, dx, dy, limit, maxRun);
    if (!plus.complete) return 0;
    const TArm minus = walkArm(image, x, y, -dx, -dy, limit, maxRun);
    int total = 0;
    if (!bullseyeRuns(minus, plus, total)) return 0;
    // Twice the offset of the centre run's middle from (x, y), in steps.
    centreOffset2 = plus.change[0] - minus.change[0];
    return total;
}

// Re-centres in turn along the column, the row and the column again, so a row that cuts the centre
// run away from its middle still leads to the true centre. The diagonals come last because they
// need that centre. `out` is written only when every check has passed.
bool confirmBullseye(const TBitMatrix& image, int xLeft, int xRight, int y, TBullseyeCentre& out) {
    const int totalH = xRight - xLeft;
    // An undistorted arm ends after 4.5 modules; one and a half times the seven inner modules
    // leaves room for a direction that is stretched by tilt.
    const int limit = totalH + totalH / 2 + 2;
    int x = (xLeft + xRight) / 2;
    if (x < 0 || x >= image.width()) return false;
    int offset = 0;
    const int totalV = crossCheck(image, x, y, 0, 1, limit, offset);
    // The column may measure 0.6 to 1.7 times the row, which admits tilted views: a row length of
    // 70 accepts 42 to 119.
    if (totalV == 0 || totalV * 10 < totalH * 6 || totalV * 10 > totalH * 17) return false;
    const int yc = y + offset / 2;
    // Across again on the centre row.
    const int totalH2 = crossCheck(image, x, yc, 1, 0, limit, offset);
    if (totalH2 == 0) return false;
    const int xc = x + offset / 2;
    // The 0.5 moves from the pixel's index to its middle, and the real division keeps the half
    // pixel that xc drops: x = 20 with offset 1 gives 21.0 here but 20 for xc.
    const double xCentre = x + 0.5 + offset / 2.0;
    int offsetV = 0;
    const int totalV2 = crossCheck(image, xc, yc, 0, 1, limit, offsetV);
    if (totalV2 == 0) return false;
    const double yCentre = yc + 0.5 + offsetV / 2.0;
    int dummy = 0;
    const int diag1 = crossCheck(image, xc, yc + offsetV / 2, 1, 1, limit, dummy);
    const int diag2 = crossCheck(image, xc, yc + offsetV / 2, 1, -1, limit, dummy);
    if (diag1 == 0 || diag2 == 0) return false;
    const double straight = (totalH2 + totalV2) / 2.0;
    for (int d : {diag1, diag2}) {
        const double len = d * std::numbers::sqrt2;
        // A diagonal step is 1.41 pixels long. On an upright bullseye the diagonal is 1.41 times
        // the straight length, on one turned by 45 degrees 0.71 times; the bounds take in both
        // with a margin for distortion.
        if (len < straight * 0.55 || len > straight * 1.8) return false;
    }
    out.x = static_cast<float>(xCentre);
    out.y = static_cast<float>(yCentre);
    out.module = static_cast<float>(straight / 7.0);
    return true;
}

// ------------------------------------------------------------------------------------------------
// The core: rays from the centre find the ring edges; a perspective is fitted to them.

struct TRay {
    // (dx, dy) is a unit direction and the edges are distances from the centre in pixels, nearest
    // first. Only the first `edges` entries are filled.
    double dx = 0;
    double dy = 0;
    double angle = 0;
    std::array<double, 6> edge{};
    int edges = 0;
};

// Walks outward in 64 directions and notes where the colour changes. The walk takes the centre to
// be dark, which readCore has checked.
std::vector<TRay> castRays(const TBitMatrix& image, double cx, double cy, double module) {
    constexpr int RAYS = 64;
    const double step = std::clamp(module / 5.0, 0.2, 0.5);
    // The sixth edge lies 5.5 modules out, or 7.8 towards a corner; the rest is room for
    // perspective.
    const double reach = module * 9.5;
    // A new colour must last about 0.3 module to count as an edge, so specks are passed over. For
    // a module of 5 pixels the step is 0.5 and three samples in a row are needed.
    const int persist = std::max(1, static_cast<int>(0.3 * module / step));
    const int steps = static_cast<int>(reach / step);
    std::vector<TRay> rays;
    rays.reserve(RAYS);
    for (int r = 0; r < RAYS; ++r) {
        TRay ray;
        ray.angle = 2 * PI * r / RAYS;
        ray.dx = std::cos(ray.angle);
        ray.dy = std::sin(ray.angle);
        int colour = 1;
        int pending = -1;
        for (int i = 1; i <= steps && ray.edges < 6; ++i) {
            const int bit = pixelAt(image, cx + i * step * ray.dx, cy + i * step * ray.dy);
            if (bit == colour) {
                pending = -1;
                continue;
            }
            if (pending < 0) pending = i;
            if (i - pending + 1 >= persist) {
                // The edge is placed halfway between the last sample of the old colour and the
                // first of the new one, not where the change was confirmed: pending 10 with step
                // 0.5 gives 4.75 pixels.
                ray.edge[static_cast<size_t>(ray.edges++)] = (pending - 0.5) * step;
                colour = bit;
                pending = -1;
            }
        }
        rays.push_back(ray);
    }
    return rays;
}

// True when the first `rings` edges of the ray lie at evenly growing distances.
bool evenEdges(const TRay& ray, int rings) {
    if (ray.edges < rings) return false;
    // A ray crosses concentric squares at distances in the ratio 0.5 : 1.5 : 2.5 whatever its
    // angle, so the farthest edge gives the unit. With four rings and the last edge at 35 pixels
    // the unit is 10, and edges are expected at 5, 15, 25 and 35, each within 4.
    const double unit = ray.edge[static_cast<size_t>(rings - 1)] / (rings - 0.5);
    for (int t = 0; t < rings; ++t)
        if (std::abs(ray.edge[static_cast<size_t>(t)] - (t + 0.5) * unit) > 0.4 * unit) return false;
    return true;
}

struct TEdgePoint {
    double x = 0; // relative to the centre, in module sizes
    double y = 0;
    int side = 0; // 0: u = d, 1: v = d, 2: u = -d, 3: v = -d
    double d = 0;
};

// An edge point fixes only the coordinate across its side, so it yields one equation: for u = d,
// g0 x + g1 y + g2 = d * (g6 x + g7 y + 1), rearranged with the unknowns on the left.
std::array<double, 8> edgeRow(const TEdgePoint& p, double& rhs) {
    const double sign = p.side < 2 ? 1 : -1;
    const double d = sign * p.d;
    rhs = d;
    if (p.side % 2 == 0) return {p.x, p.y, 1, 0, 0, 0, -d * p.x, -d * p.y};
    return {0, 0, 0, p.x, p.y, 1, -d * p.x, -d * p.y};
}

double edgeResidual(const std::array<double, 8>& g, const TEdgePoint& p) {
    const double w = g[6] * p.x + g[7] * p.y + 1;
    // A point on the horizon of the map gets a residual far above the limit in fitRings and is
    // dropped there.
    if (!(std::abs(w) > 1e-9)) return 1e9;
    const double value = p.side % 2 == 0 ? (g[0] * p.x + g[1] * p.y + g[2]) / w : (g[3] * p.x + g[4] * p.y + g[5]) / w;
    const double target = p.side < 2 ? p.d : -p.d;
    return std::abs(value - target);
}

// The map from module coordinates to pixels fitted to the edges of the first `rings` rings (each
// edge a square of half side 0.5, 1.5, ... modules).
std::optional<THomography> fitRings(const std::vector<TRay>& rays, int rings, double cx, double cy, double module,
                                    bool affine = false) {
    // The corners are the farthest points of a ring: their direction is the phase of the
    // four-fold part of the edge distance.
    double sx = 0;
    double sy = 0;
    int used = 0;
    for (const TRay& ray : rays) {
        if (!evenEdges(ray, rings)) continue;
        const double d = ray.edge[static_cast<size_t>(rings - 1)];
        sx += d * std::cos(4 * ray.angle);
        sy += d * std::sin(4 * ray.angle);
        ++used;
    }
    if (used < 16) return std::nullopt;
    // The phase is four times the corner's angle, so the result lies within 45 degrees of zero and
    // does not tell which corner it is. The fitted map may therefore be off by quarter turns or
    // mirrored; readCore settles that with SYMMETRIES.
    const double corner = std::atan2(sy, sx) / 4;
    std::vector<TEdgePoint> points;
    std::array<int, 4> perSide{};
    for (const TRay& ray : rays) {
        if (!evenEdges(ray, rings)) continue;
        // Adding 4 PI keeps the argument of fmod positive. Side 0 is then the quarter turn that
        // begins at the corner, and the clamp catches a quotient rounded up to 4.
        double rel = std::fmod(ray.angle - corner + 4 * PI, 2 * PI);
        const int side = std::clamp(static_cast<int>(rel / (PI / 2)), 0, 3);
        const double within = rel - side * (PI / 2);
        if (within < 0.24 || within > PI / 2 - 0.24) continue; // too near a corner to tell the side
        ++perSide[static_cast<size_t>(side)];
        for (int t = 0; t < rings; ++t) {
            const double dist = ray.edge[static_cast<size_t>(t)];
            points.push_back({dist * ray.dx / module, dist * ray.dy / module, side, t + 0.5});
        }
    }
    // A side seen by a single ray would leave its direction unmeasured.
    for (int n : perSide)
        if (n < 2) return std::nullopt;
    std::optional<std::array<double, 8>> g;
    std::vector<char> keep(points.size(), 1);
    // The first pass fits every point; those more than 0.3 module off are then left out and the
    // second pass fits the rest, so a few false edges do not bend the map.
    for (int pass = 0; pass < 2; ++pass) {
        TLeastSquares8 ls;
        int kept = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            if (!keep[i]) continue;
            double rhs = 0;
            const auto row = edgeRow(points[i], rhs);
            ls.add(row, rhs);
            ++kept;
        }
        if (kept < 12) return std::nullopt;
        // The two rows demand 1000 * g6 = 0 and 1000 * g7 = 0. Squared in the normal equations
        // they weigh a million times a unit row, which leaves both terms close to zero.
        if (affine) {
            // Held without perspective: steadier far from the core when the edges are noisy.
            ls.add({0, 0, 0, 0, 0, 0, 1000, 0}, 0);
            ls.add({0, 0, 0, 0, 0, 0, 0, 1000}, 0);
        }
        g = ls.solve();
        if (!g) return std::nullopt;
        if (pass == 0)
            for (size_t i = 0; i < points.size(); ++i) keep[i] = edgeResidual(*g, points[i]) < 0.3 ? 1 : 0;
    }
    const auto& s = *g;
    // Pixels -> normalised pixels -> module coordinates, then inverted.
    const TMatrix3 toModules{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], 1};
    // Moves the centre to the origin and divides by the module size, the same units the edge
    // points were given in.
    const TMatrix3 normalise{1 / module, 0, -cx / module, 0, 1 / module, -cy / module, 0, 0, 1};
    THomography imageToModules;
    imageToModules.h = multiply(toModules, normalise);
    return imageToModules.inverse();
}

// Modules of rings `from`..`to` that differ from the bullseye (even rings dark).
int ringMismatches(const TBitMatrix& image, const THomography& h, int from, int to) {
    // Ring n has 8n modules, so rings 0 to 4 hold 81, ring 5 holds 40 and ring 6 holds 48; the
    // limits in readCore are to be read against these sizes.
    int wrong = 0;
    for (int v = -to; v <= to; ++v)
        for (int u = -to; u <= to; ++u) {
            const int ring = std::max(std::abs(u), std::abs(v));
            if (ring < from) continue;
            if (moduleAt(image, h, u, v) != (ring % 2 == 0 ? 1 : 0)) ++wrong;
        }
    return wrong;
}

struct TMark {
    int u;
    int v;
    int dark;
};

// Three modules at each corner of ring r. Clockwise from the top left, 3, 2, 1 and 0 of them are
// dark, so the place of the full corner tells the turn and the order of the counts tells a
// mirrored symbol.
std::array<TMark, 12> orientationMarks(int r) {
    return {{{-r, -r, 1},
             {-r + 1, -r, 1},
             {-r, -r + 1, 1},
             {r, -r, 1},
             {r, -r + 1, 1},
             {r - 1, -r, 0},
             {r, r - 1, 1},
             {r, r, 0},
             {r - 1, r, 0},
             {-r, r, 0},
             {-r + 1, r, 0},
             {-r, r - 1, 0}}};
}

// The eight ways a symbol can lie: upright (u, v) is seen at (a u + b v, c u + d v).
constexpr std::array<std::array<int, 4>, 8> SYMMETRIES{{{1, 0, 0, 1},
                                                        {0, -1, 1, 0},
                                                        {-1, 0, 0, -1},
                                                        {0, 1, -1, 0},
                                                        {-1, 0, 0, 1},
                                                        {0, 1, 1, 0},
                                                        {1, 0, 0, -1},
                                                        {0, -1, -1, 0}}};

int codewordBits(int layers) {
    if (layers <= 2) return 6;
    if (layers <= 8) return 8;
    if (layers <= 22) return 10;
    return 12;
}

// The message is 4-bit words, the first bit of each being the highest: 2 data and 5 check words
// when compact, 4 and 6 otherwise. A wrong number of bits is refused.
std::optional<TModeMessage> correctMode(const std::vector<bool>& bits, bool compact, bool rune) {
    const size_t words = compact ? 7 : 10;
    if (bits.size() != words * 4) return std::nullopt;
    std::vector<int> received(words);
    for (size_t i = 0; i < words; ++i) {
        int w = 0;
        for (size_t b = 0; b < 4; ++b) w = w << 1 | (bits[i * 4 + b] ? 1 : 0);
        // A rune's words carry the pattern 1010 on top; it has to come off before the correction,
        // which would otherwise see errors in every word.
        received[i] = rune ? w ^ 0xA : w;
    }
    // The decoder corrects `received` in place, so this copy is what the corrections are counted
    // against.
    const std::vector<int> before = received;
    const TReedSolomonDecoder decoder(TGenericGF::gF16());
    try {
        if (!decoder.decode(received, compact ? 5 : 6)) return std::nullopt;
    } catch (const std::exception&) {
        // Failure is normal here, since readCore also tries wrong orientations, so an exception
        // counts as an unreadable message.
        return std::nullopt;
    }
    TModeMessage mode;
    for (size_t i = 0; i < words; ++i)
        if (received[i] != before[i]) ++mode.corrections;
    if (rune) {
        mode.rune = received[0] << 4 | received[1];
        return mode;
    }
    if (compact) {
        mode.layers = (received[0] >> 2) + 1;
        // The top two bits are the layers less one and the next six the data codewords less one:
        // words 5 and 11, bits 0101 1011, give 2 layers and 27 + 1 = 28 codewords.
        mode.dataCodewords = ((received[0] & 3) << 4 | received[1]) + 1;
    } else {
        const int value = received[0] << 12 | received[1] << 8 | received[2] << 4 | received[3];
        // Here 5 bits hold the layers and 11 the codewords, for 1 to 32 layers and 1 to 2048
        // codewords.
        mode.layers = (value >> 11) + 1;
        mode.dataCodewords = (value & 0x7FF) + 1;
    }
    const int layerBits = ((compact ? 88 : 112) + 16 * mode.layers) * mode.layers;
    // Turns down a message that was corrected into something impossible: one compact layer holds
    // 104 bits, so at most 17 codewords of 6 bits.
    if (mode.dataCodewords > layerBits / codewordBits(mode.layers)) return std::nullopt;
    return mode;
}

// Looks for the reference grid crossing at (u, v) near where `h` puts it: the offset (within a
// module) whose arms best show the alternating lines. True with the crossing's pixel position.
bool findCrossing(const TBitMatrix& image, const THomography& h, int u, int v, int half, double& x, double& y) {
    constexpr int ARM = 3;
    int best = -1;
    int samples = 0;
    double sumU = 0;
    double sumV = 0;
    int atBest = 0;
    // Tries 81 offsets of up to one module each way in quarter steps. A full cross has 13 modules,
    // the shared middle counted once; arms that pass the symbol's border are cut, equally for
    // every offset.
    for (int iy = -4; iy <= 4; ++iy)
        for (int ix = -4; ix <= 4; ++ix) {
            const double du = ix * 0.25;
            const double dv = iy * 0.25;
            int score = 0;
            int count = 0;
            for (int k = -ARM; k <= ARM; ++k) {
                const int expected = (k % 2 == 0) ? 1 : 0;
                if (std::abs(u + k) <= half) {
                    score += moduleAt(image, h, u + k + du, v + dv) == expected;
                    ++count;
                }
                if (k != 0 && std::abs(v + k) <= half) {
                    score += moduleAt(image, h, u + du, v + k + dv) == expected;
                    ++count;
                }
            }
            samples = count;
            if (score > best) {
                best = score;
                sumU = sumV = 0;
                atBest = 0;
            }
            // Several offsets usually tie, as any point within a module reads the same. Their mean
            // lies near the middle of the module, while the first hit would lie at its rim.
            if (score == best) {
                sumU += du;
                sumV += dv;
                ++atBest;
            }
        }
    // Nine tenths must match: 12 of 13 modules on a full cross, 9 of 10 on the border line.
    if (atBest == 0 || best * 10 < samples * 9) return false;
    return h.map(u + sumU / atBest, v + sumV / atBest, x, y);
}

// The map refined by the reference grid crossings, ring after ring outwards.
THomography followReferenceGrid(const TBitMatrix& image, const THomography& core, int half) {
    std::vector<std::array<double, 4>> pairs;
    // Eight points of the core's own map anchor the fit, so it still holds when few crossings are
    // found.
    for (double s : {3.5, 5.5})
        for (int c = 0; c < 4; ++c) {
            const double u = (c == 0 || c == 3) ? -s : s;
            const double v = c < 2 ? -s : s;
            double x = 0;
            double y = 0;
            if (core.map(u, v, x, y)) pairs.push_back({u, v, x, y});
        }
    THomography current = core;
    for (int k = 1; 16 * k <= half; ++k) {
        for (int b = -k; b <= k; ++b)
            for (int a = -k; a <= k; ++a) {
                // Only the border of the square of crossings is new at each k; the inner ones are
                // already among the pairs.
                if (std::max(std::abs(a), std::abs(b)) != k) continue;
                const int u = 16 * a;
                const int v = 16 * b;
                if (std::abs(u) > half || std::abs(v) > half) continue;
                double x = 0;
                double y = 0;
                if (findCrossing(image, current, u, v, half, x, y)) pairs.push_back({double(u), double(v), x, y});
            }
        // Refitting after each ring matters because findCrossing searches no more than a module
        // around the prediction, and an error of the core's map grows outwards. If the fit fails,
        // the previous map stays.
        if (auto refit = THomography::fit(pairs)) current = *refit;
    }
    return current;
}

} // namespace

// ------------------------------------------------------------------------------------------------

bool THomography::map(double u, double v, double& x, double& y) const {
    // NaN fails this comparison as well and is refused along with a vanishing w.
    const double w = h[6] * u + h[7] * v + h[8];
    if (!(std::abs(w) > 1e-12)) return false;
    x = (h[0] * u + h[1] * v + h[2]) / w;
    y = (h[3] * u + h[4] * v + h[5]) / w;
    return std::isfinite(x) && std::isfinite(y) && std::abs(x) < 1e7 && std::abs(y) < 1e7;
}

std::optional<THomography> THomography::inverse() const {
    const auto& m = h;
    const double c0 = m[4] * m[8] - m[5] * m[7];
    const double c1 = m[5] * m[6] - m[3] * m[8];
    const double c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    // A vanishing determinant means the map squeezes the plane onto a line or a point and cannot
    // be undone.
    if (!std::isfinite(det) || !(std::abs(det) > 1e-15)) return std::nullopt;
    THomography out;
    out.h = {c0 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
             c1 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
             c2 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
    for (double value : out.h)
        if (!std::isfinite(value)) return std::nullopt;
    return out;
}

// Turns or mirrors the module side only: a symmetry is applied to (u, v) first and this map
// afterwards, so the pixels covered by the symbol stay the same.
THomography THomography::after(int a, int b, int c, int d) const {
    THomography out;
    for (size_t r = 0; r < 3; ++r) {
        out.h[r * 3] = h[r * 3] * a + h[r * 3 + 1] * c;
        out.h[r * 3 + 1] = h[r * 3] * b + h[r * 3 + 1] * d;
        out.h[r * 3 + 2] = h[r * 3 + 2];
    }
    return out;
}

std::optional<THomography> THomography::fit(std::span<const std::array<double, 4>> pairs) {
    if (pairs.size() < 4) return std::nullopt;
    // Both sides centred and scaled for a well-conditioned system.
    double mu = 0, mv = 0, mx = 0, my = 0;
    for (const auto& p : pairs) {
        mu += p[0];
        mv += p[1];
        mx += p[2];
        my += p[3];
    }
    const double n = static_cast<double>(pairs.size());
    mu /= n, mv /= n, mx /= n, my /= n;
    double su = 0, sx = 0;
    for (const auto& p : pairs) {
        su += std::hypot(p[0] - mu, p[1] - mv);
        sx += std::hypot(p[2] - mx, p[3] - my);
    }
    if (!(su > 1e-9) || !(sx > 1e-9)) return std::nullopt;
    // From here su and sx are the inverse of the mean distance from the centre, which brings both
    // sides to a mean distance of 1.
    su = n / su;
    sx = n / sx;
    TLeastSquares8 ls;
    for (const auto& p : pairs) {
        const double u = (p[0] - mu) * su;
        const double v = (p[1] - mv) * su;
        const double x = (p[2] - mx) * sx;
        const double y = (p[3] - my) * sx;
        ls.add({u, v, 1, 0, 0, 0, -u * x, -v * x}, x);
        ls.add({0, 0, 0, u, v, 1, -u * y, -v * y}, y);
    }
    const auto g = ls.solve();
    if (!g) return std::nullopt;
    const auto& s = *g;
    const TMatrix3 fitted{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], 1};
    const TMatrix3 fromModules{su, 0, -mu * su, 0, su, -mv * su, 0, 0, 1};
    const TMatrix3 toPixels{1 / sx, 0, mx, 0, 1 / sx, my, 0, 0, 1};
    THomography out;
    // Read from right to left: module coordinates are normalised, the fitted map is applied and
    // the result is brought back to pixels.
    out.h = multiply(toPixels, multiply(fitted, fromModules));
    for (double value : out.h)
        if (!std::isfinite(value)) return std::nullopt;
    return out;
}

std::vector<TBullseyeCentre> findBullseyes(const TBitMatrix& image, int maxCandidates) {
    std::vector<TBullseyeCentre> found;
    const int width = image.width();
    const int rowSize = image.rowSize();
    const auto& words = image.bits();
    // Clears the bits past the right border in the last word; for a width of 40 the mask keeps the
    // low 8 bits. A multiple of 32 needs its own case, since the shift formula would give an empty
    // mask.
    const uint32_t lastMask = (width % 32) == 0 ? 0xFFFFFFFFu : ((1u << (width % 32)) - 1);
    for (int y = 0; y < image.height(); ++y) {
        // The last ten colour changes of the row; change i starts a run of colour `dark[i]`.
        std::array<int, 10> at{};
        int count = 0;
        uint32_t previous = 0;
        // Takes the colour changes of a row from left to right. Ten of them bound nine runs, so
        // each new change tests the nine runs that end there, cheap tests first and the walk
        // through the image last.
        const auto consider = [&](int x) {
            for (size_t i = 0; i + 1 < at.size(); ++i) at[i] = at[i + 1];
            at[9] = x;
            if (++count < 10) return;
            // The run starting at at[0] must be dark: count the colour changes from the row
            // start, which begins light, so an odd change starts a dark run.
            if ((count - 10) % 2 != 0) return;
            const int total = at[8] - at[1];
            if (total < 7) return;
            std::array<int, 7> runs{};
            for (size_t i = 0; i < 7; ++i) runs[i] = at[i + 2] - at[i + 1];
            if (!ringPattern(runs, total)) return;
            if ((at[1] - at[0]) * 35 < total * 2 || (at[9] - at[8]) * 35 < total * 2) return;
            // Both sums are twice a midpoint, so the centre run may lie at most half a module off
            // the middle of the seven runs.
            if (std::abs(at[4] + at[5] - at[1] - at[8]) * 7 > total) return;
            // Many rows cross the same bullseye; a hit within two modules of a known centre is
            // skipped before the costly check.
            for (const TBullseyeCentre& c : found)
                if (std::abs(c.x - static_cast<float>(at[4] + at[5]) / 2.0f) < 2 * c.module &&
                    std::abs(c.y - static_cast<float>(y)) < 2 * c.module)
                    return;
            if (static_cast<int>(found.size()) >= maxCandidates) return;
            TBullseyeCentre centre;
            if (confirmBullseye(image, at[1], at[8], y, centre)) {
                // Confirming can move the centre, so nearness is tested once more with the final
                // position.
                for (const TBullseyeCentre& c : found)
                    if (std::abs(c.x - centre.x) < 2 * c.module && std::abs(c.y - centre.y) < 2 * c.module) return;
                found.push_back(centre);
            }
        };
        const size_t base = static_cast<size_t>(y) * static_cast<size_t>(rowSize);
        for (int i = 0; i < rowSize; ++i) {
            uint32_t w = words[base + static_cast<size_t>(i)];
            if (i == rowSize - 1) w &= lastMask;
            // A set bit marks a pixel that differs from its left neighbour; `previous` carries the
            // last pixel over the word boundary, and the row begins as if preceded by light. For w
            // = 0110 the shifted word is 1100 and the changes are 1010, at bits 1 and 3.
            uint32_t changes = w ^ ((w << 1) | previous);
            previous = w >> 31;
            while (changes != 0) {
                const int bit = std::countr_zero(changes);
                changes &= changes - 1;
                consider(32 * i + bit);
            }
        }
        if (image.getBit(width - 1, y)) consider(width);
    }
    return found;
}

// Goes clockwise from the top left, leaving out the corners and their neighbours, which hold the
// orientation marks. That gives 4 * 7 = 28 bits when compact and 4 * 10 = 40 otherwise, as
// correctMode expects; the order is the bit order of the message.
std::vector<std::array<int, 2>> modeMessagePositions(bool compact) {
    std::vector<std::array<int, 2>> out;
    const int r = compact ? 5 : 7;
    const int reach = compact ? 3 : 5;
    const auto along = [&](int t) { return !compact && t == 0; }; // the reference line crosses the ring
    for (int t = -reach; t <= reach; ++t)
        if (!along(t)) out.push_back({t, -r});
    for (int t = -reach; t <= reach; ++t)
        if (!along(t)) out.push_back({r, t});
    for (int t = reach; t >= -reach; --t)
        if (!along(t)) out.push_back({t, r});
    for (int t = reach; t >= -reach; --t)
        if (!along(t)) out.push_back({-r, t});
    return out;
}

std::optional<TModeMessage> decodeModeMessage(const std::vector<bool>& bits, bool compact) {
    return correctMode(bits, compact, false);
}

std::optional<TModeMessage> decodeRuneMessage(const std::vector<bool>& bits) { return correctMode(bits, true, true); }

std::optional<TAztecCore> readCore(const TBitMatrix& image, const TBullseyeCentre& centre, bool rune) {
    // Written so that a NaN module size is refused too.
    if (!(centre.module >= 1 && centre.module < 4096)) return std::nullopt;
    if (pixelAt(image, centre.x, centre.y) != 1) return std::nullopt;
    const auto rays = castRays(image, centre.x, centre.y, centre.module);
    auto fitted = fitRings(rays, 4, centre.x, centre.y, centre.module);
    if (!fitted || ringMismatches(image, *fitted, 0, 4) > 6) return std::nullopt;
    bool compact = true;
    int rings = 4;
    // Ring 5 light and ring 6 dark continue the bullseye, which makes the core a full one. In a
    // compact core ring 5 already holds marks and message. A rune is compact, so the question is
    // skipped.
    if (!rune && ringMismatches(image, *fitted, 5, 5) <= 3 && ringMismatches(image, *fitted, 6, 6) <= 4) {
        compact = false;
        // Edges farther out hold the map steadier, but the six-ring fit replaces the first one
        // only if it also reads the bullseye well; otherwise the four-ring map stays.
        if (auto wider = fitRings(rays, 6, centre.x, centre.y, centre.module);
            wider && ringMismatches(image, *wider, 0, 6) <= 8) {
            fitted = wider;
            rings = 6;
        }
    }
    const auto affine = fitRings(rays, rings, centre.x, centre.y, centre.module, true);
    const int r = compact ? 5 : 7;
    const auto marks = orientationMarks(r);
    std::array<std::pair<int, size_t>, 8> order{};
    for (size_t s = 0; s < SYMMETRIES.size(); ++s) {
        const auto& m = SYMMETRIES[s];
        int wrong = 0;
        for (const TMark& mark : marks)
            if (moduleAt(image, *fitted, m[0] * mark.u + m[1] * mark.v, m[2] * mark.u + m[3] * mark.v) != mark.dark)
                ++wrong;
        order[s] = {wrong, s};
    }
    // Fewest wrong marks first; on a tie the lower index wins, so plain turns are tried before
    // mirrored ones.
    std::sort(order.begin(), order.end());
    const auto positions = modeMessagePositions(compact);
    for (const auto& [wrong, s] : order) {
        // The list is sorted, so the remaining orientations are no better.
        if (wrong > 3) break;
        const auto& m = SYMMETRIES[s];
        const THomography upright = fitted->after(m[0], m[1], m[2], m[3]);
        std::vector<bool> bits;
        bits.reserve(positions.size());
        for (const auto& p : positions) bits.push_back(moduleAt(image, upright, p[0], p[1]) == 1);
        auto mode = rune ? decodeRuneMessage(bits) : decodeModeMessage(bits, compact);
        // The marks only rank the orientations; the first one whose message can be corrected is
        // accepted.
        if (!mode) continue;
        if (rune) {
            // A rune stands alone: the ring around its core is light.
            int dark = 0;
            for (int v = -6; v <= 6; ++v)
                for (int u = -6; u <= 6; ++u)
                    if (std::max(std::abs(u), std::abs(v)) == 6) dark += moduleAt(image, upright, u, v);
            // Ring 6 has 48 modules, of which three may read dark.
            if (dark > 3) continue;
        }
        TAztecCore core;
        core.toImage = upright;
        core.compact = compact;
        core.mode = *mode;
        // The alternative gets the same symmetry, so both maps share one orientation. Its absence
        // does not fail the reading.
        if (affine) core.alternative = affine->after(m[0], m[1], m[2], m[3]);
        return core;
    }
    return std::nullopt;
}

std::optional<std::array<TResultPoint, 4>> cornersOf(const THomography& toImage, double side) {
    // Half the side reaches the outer edge of the border modules, half a module beyond their
    // centres. The corners come out clockwise from the symbol's own top left.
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
    // Set even when no crossing is looked for, so that sampleSymbol does not run the search again
    // on this core.
    out.onGrid = true;
    const int side = symbolSide(core.compact, core.mode.layers);
    // The first crossing lies 16 modules from the centre, so a smaller side than 2 * 16 + 1 = 33
    // has none to follow.
    if (core.onGrid || core.compact || side < 33 || side > 151) return out;
    out.toImage = followReferenceGrid(image, core.toImage, (side - 1) / 2);
    return out;
}

std::optional<TSampledSymbol> sampleSymbol(const TBitMatrix& image, const TAztecCore& core, int variant) {
    const int side = symbolSide(core.compact, core.mode.layers);
    if (side <= 0 || side > 151 || core.mode.rune >= 0) return std::nullopt;
    const int half = (side - 1) / 2;
    // Passing a core that followGrid has already returned saves repeating the search for each
    // variant.
    const THomography map = core.onGrid ? core.toImage : followGrid(image, core).toImage;
    // The variants stretch or shrink the sampling around the centre to make up for a slightly
    // wrong scale: with 41 modules a side, 1.012 moves the outermost ones by 20 * 0.012 = 0.24
    // module. Variants out of range are clamped to the nearest index.
    static constexpr std::array<double, SAMPLING_VARIANTS> SCALE{1.0, 1.012, 0.988, 1.025, 0.975};
    const double scale = SCALE[static_cast<size_t>(std::clamp(variant, 0, SAMPLING_VARIANTS - 1))];
    TBitMatrix bits(side, side);
    int outside = 0;
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            double x = 0;
            double y = 0;
            if (!map.map((col - half) * scale, (row - half) * scale, x, y)) return std::nullopt;
            // Tested before the casts below, which are then plain rounding down. Modules outside
            // the image stay light and are left to later error correction, as long as they are at
            // most a quarter of the symbol.
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
                ++outside;
                continue;
            }
            if (image.getBit(static_cast<int>(x), static_cast<int>(y))) bits.setBit(col, row, true);
        }
    if (outside > side * side / 4) return std::nullopt;
    // The corners come from the unscaled map, so they are the same for all variants.
    auto corners = cornersOf(map, side);
    if (!corners) return std::nullopt;
    return TSampledSymbol{TAztecSymbol{std::move(bits), core.compact, core.mode.layers, core.mode.dataCodewords},
                          *corners};
}

} // namespace barcode::aztec
