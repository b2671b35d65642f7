#include "barcode/MaxiCode/MaxiCodeReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "barcode/MaxiCode/MaxiCodeDecoder.h"

namespace barcode::maxicode {

namespace {

// An index computed in int arithmetic (never negative here).
constexpr size_t idx(int i) { return static_cast<size_t>(i); }

constexpr int MAX_BULLSEYES = 12;
// Radius of the middle of the middle dark ring, in modules (the outer one may merge with modules).
constexpr double RING_RADIUS = 2.5;
// The bullseye's centre in the module grid: the place of row 16, module 14.
constexpr double CENTRE_COLUMN = 14.5;
constexpr double CENTRE_ROW = 16.0;
// Row pitch over module pitch: sqrt(3)/2 for a true hexagon grid; some printers draw it a little flatter.
constexpr std::array<double, 2> ROW_PITCHES = {0.858, 0.866};

// The orientation modules: row, column, dark.
struct TFixedModule {
    int row;
    int column;
    bool dark;
};
constexpr std::array<TFixedModule, 18> ORIENTATION = {{{9, 10, true},
                                                       {9, 11, true},
                                                       {10, 11, true},
                                                       {9, 16, false},
                                                       {9, 17, false},
                                                       {10, 17, false},
                                                       {15, 7, true},
                                                       {16, 7, false},
                                                       {16, 8, true},
                                                       {16, 20, true},
                                                       {16, 21, false},
                                                       {17, 20, true},
                                                       {22, 10, true},
                                                       {23, 10, true},
                                                       {22, 11, false},
                                                       {22, 17, true},
                                                       {23, 17, true},
                                                       {23, 16, false}}};

// Eleven runs across the bullseye: dark, light, dark, light, dark, the light centre, then the same
// mirrored. Their unit (a ring's width) when they fit, 0 otherwise.
double ringUnit(const std::array<double, 11>& runs) {
    // The outer ring may merge with a dark module beside it: only its inner edge counts.
    double left = 0;
    double right = 0;
    for (int k = 1; k < 5; ++k) left += runs[static_cast<size_t>(k)];
    for (int k = 6; k < 10; ++k) right += runs[static_cast<size_t>(k)];
    const double unit = (left + right) / 8;
    if (unit < 0.75) return 0;
    if (std::abs(left - right) > std::max(2.0, 0.3 * std::min(left, right))) return 0;
    for (int k = 0; k < 11; ++k) {
        const double r = runs[static_cast<size_t>(k)];
        if (k == 5) {
            if (r < 0.8 * unit || r > 3.2 * unit) return 0;
        } else if (r < 0.4 * unit || ((k != 0 && k != 10) && r > 1.8 * unit)) {
            return 0;
        }
    }
    // The centre is not narrower than a gap: a window shifted by a ring has the true centre among
    // its gaps (in small pictures the two may come out alike; the later checks settle those).
    const double widestGap = std::max({runs[1], runs[3], runs[7], runs[9]});
    if (runs[5] < widestGap - 0.5) return 0;
    return unit;
}

// The distances from (x, y) along (dx, dy) to the first six colour changes, starting on light;
// false when the line leaves the view or runs out of `maxDistance` first.
bool transitions(const TBitMatrix& bits, double x, double y, double dx, double dy, double maxDistance,
                 std::array<double, 6>& out) {
    constexpr double step = 0.5;
    bool dark = false;
    int found = 0;
    for (double t = 0; t <= maxDistance && found < 6; t += step) {
        const double px = x + dx * t;
        const double py = y + dy * t;
        if (!(px >= 0 && py >= 0 && px < bits.width() && py < bits.height())) return false;
        const bool d = bits.getBit(static_cast<int>(px), static_cast<int>(py));
        if (d != dark) {
            out[idx(found++)] = t - step / 2;
            dark = d;
        }
    }
    return found == 6;
}

// Checks the ring pattern through (x, y) both ways along (dx, dy); the offset of the centre along
// that line and the unit when it fits.
bool lineThrough(const TBitMatrix& bits, double x, double y, double dx, double dy, double maxDistance, double& offset,
                 double& unit) {
    if (bits.getBit(static_cast<int>(x), static_cast<int>(y))) return false;
    std::array<double, 6> a{};
    std::array<double, 6> b{};
    if (!transitions(bits, x, y, dx, dy, maxDistance, a) || !transitions(bits, x, y, -dx, -dy, maxDistance, b))
        return false;
    std::array<double, 11> runs{};
    for (int k = 0; k < 5; ++k) {
        runs[idx(4 - k)] = b[idx(k + 1)] - b[static_cast<size_t>(k)];
        runs[idx(6 + k)] = a[idx(k + 1)] - a[static_cast<size_t>(k)];
    }
    runs[5] = a[0] + b[0];
    unit = ringUnit(runs);
    if (unit == 0) return false;
    double sum = 0;
    for (int k = 0; k < 6; ++k) sum += a[static_cast<size_t>(k)] - b[static_cast<size_t>(k)];
    offset = sum / 12;
    return true;
}

struct T2 {
    double x;
    double y;
};

// Where the bullseye is and how the module grid lies: a grid point (in modules, from the
// bullseye's centre, rows down) maps to centre + m * point.
struct TPose {
    double cx = 0;
    double cy = 0;
    double m[2][2] = {{1, 0}, {0, 1}}; // the ellipse's shape: modules to pixels, unturned
};

struct TPlacement {
    double a[2][2];
    double cx;
    double cy;
    // Perspective: the offset in pixels is divided by 1 + g x + h y, x and y the offset over `module`.
    double g = 0;
    double h = 0;
    double module = 1;
    T2 map(double u, double v) const {
        const double x = a[0][0] * u + a[0][1] * v;
        const double y = a[1][0] * u + a[1][1] * v;
        const double w = 1 + (g * x + h * y) / module;
        if (!(w > 0.2)) return {-1, -1};
        return {cx + x / w, cy + y / w};
    }
};

TPlacement place(const TPose& pose, double angle, bool mirrored, double scale) {
    const double c = std::cos(angle) * scale;
    const double s = std::sin(angle) * scale;
    const double f = mirrored ? -1 : 1;
    // m * rotation * diag(1, f)
    const double r[2][2] = {{c, -s * f}, {s, c * f}};
    TPlacement p{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) p.a[i][j] = pose.m[i][0] * r[0][j] + pose.m[i][1] * r[1][j];
    p.cx = pose.cx;
    p.cy = pose.cy;
    return p;
}

T2 gridPoint(int row, int column, double rowPitch) {
    return {column + 0.5 + 0.5 * (row & 1) - CENTRE_COLUMN, (row - CENTRE_ROW) * rowPitch};
}

bool sample(const TBitMatrix& bits, T2 p) {
    if (!(p.x >= 0 && p.y >= 0 && p.x < bits.width() && p.y < bits.height())) return false;
    return bits.getBit(static_cast<int>(p.x), static_cast<int>(p.y));
}

// The ellipse of the outer ring around a confirmed centre, from rays in 24 directions.
std::optional<TPose> measurePose(const TBitMatrix& bits, double cx, double cy, double unit) {
    constexpr int RAYS = 24;
    const double maxDistance = unit * 12;
    std::array<double, RAYS> radius{};
    std::array<bool, RAYS> good{};
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 0; k < RAYS; ++k) {
            const double angle = 2 * std::numbers::pi * k / RAYS;
            std::array<double, 6> t{};
            good[static_cast<size_t>(k)] = false;
            if (!transitions(bits, cx, cy, std::cos(angle), std::sin(angle), maxDistance, t)) continue;
            const double r1 = (t[0] + t[1]) / 2;
            const double r2 = (t[2] + t[3]) / 2;
            if (r2 <= 0 || r1 / r2 < 0.25 || r1 / r2 > 0.55) continue;
            radius[static_cast<size_t>(k)] = r2;
            good[static_cast<size_t>(k)] = true;
        }
        if (pass == 2) break;
        // Move the centre to the middle of opposite rays.
        double sx = 0;
        double sy = 0;
        int n = 0;
        for (int k = 0; k < RAYS / 2; ++k) {
            if (!good[static_cast<size_t>(k)] || !good[idx(k + RAYS / 2)]) continue;
            const double angle = 2 * std::numbers::pi * k / RAYS;
            const double shift = (radius[static_cast<size_t>(k)] - radius[idx(k + RAYS / 2)]) / 2;
            sx += shift * std::cos(angle);
            sy += shift * std::sin(angle);
            ++n;
        }
        if (n < 6) return std::nullopt;
        cx += 2 * sx / n;
        cy += 2 * sy / n;
        if (!(cx >= 0 && cy >= 0 && cx < bits.width() && cy < bits.height())) return std::nullopt;
    }
    // Least squares A x^2 + B xy + C y^2 = 1, once more without the rays that stray.
    double m[2][2] = {};
    for (int fit = 0; fit < 2; ++fit) {
        double s[3][3] = {};
        double rhs[3] = {};
        int n = 0;
        for (int k = 0; k < RAYS; ++k) {
            if (!good[static_cast<size_t>(k)]) continue;
            const double angle = 2 * std::numbers::pi * k / RAYS;
            const double x = radius[static_cast<size_t>(k)] * std::cos(angle);
            const double y = radius[static_cast<size_t>(k)] * std::sin(angle);
            const double f[3] = {x * x, x * y, y * y};
            for (int i = 0; i < 3; ++i) {
                rhs[i] += f[i];
                for (int j = 0; j < 3; ++j) s[i][j] += f[i] * f[j];
            }
            ++n;
        }
        if (n < 10) return std::nullopt;
        const auto det3 = [](const double q[3][3]) {
            return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                   q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                   q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
        };
        const double d = det3(s);
        if (!(std::abs(d) > 1e-12)) return std::nullopt;
        double sol[3];
        for (int c = 0; c < 3; ++c) {
            double q[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) q[i][j] = j == c ? rhs[i] : s[i][j];
            sol[c] = det3(q) / d;
        }
        m[0][0] = sol[0];
        m[0][1] = m[1][0] = sol[1] / 2;
        m[1][1] = sol[2];
        if (!(m[0][0] > 0 && m[1][1] > 0 && m[0][0] * m[1][1] - m[0][1] * m[0][1] > 0)) return std::nullopt;
        if (fit == 1) break;
        for (int k = 0; k < RAYS; ++k) {
            if (!good[static_cast<size_t>(k)]) continue;
            const double angle = 2 * std::numbers::pi * k / RAYS;
            const double x = radius[static_cast<size_t>(k)] * std::cos(angle);
            const double y = radius[static_cast<size_t>(k)] * std::sin(angle);
            const double e = std::sqrt(m[0][0] * x * x + 2 * m[0][1] * x * y + m[1][1] * y * y);
            if (std::abs(e - 1) > 0.06) good[static_cast<size_t>(k)] = false;
        }
    }
    // m^(-1/2) / radius: the symmetric map from modules to pixels.
    const double tr = m[0][0] + m[1][1];
    const double det = m[0][0] * m[1][1] - m[0][1] * m[0][1];
    const double disc = std::sqrt(std::max(0.0, tr * tr / 4 - det));
    const double l1 = tr / 2 + disc;
    const double l2 = tr / 2 - disc;
    if (!(l2 > 0) || l1 / l2 > 9) return std::nullopt; // tilted beyond reading
    double vx = 1;
    double vy = 0;
    if (std::abs(m[0][1]) > 1e-12) {
        vx = l1 - m[1][1];
        vy = m[0][1];
        const double len = std::hypot(vx, vy);
        vx /= len;
        vy /= len;
    } else if (m[1][1] > m[0][0]) {
        vx = 0;
        vy = 1;
    }
    const double s1 = 1 / std::sqrt(l1) / RING_RADIUS;
    const double s2 = 1 / std::sqrt(l2) / RING_RADIUS;
    TPose pose;
    pose.cx = cx;
    pose.cy = cy;
    // V diag(s1, s2) V^T with V = [(vx, vy), (-vy, vx)].
    pose.m[0][0] = s1 * vx * vx + s2 * vy * vy;
    pose.m[0][1] = pose.m[1][0] = (s1 - s2) * vx * vy;
    pose.m[1][1] = s1 * vy * vy + s2 * vx * vx;
    if (!(s2 * 1.0 >= 0.5) || s1 > 1000) return std::nullopt;
    return pose;
}

// The turns (and mirroring) and scales at which the orientation modules all or nearly all match:
// the middle of each run of best-scoring angles. The bullseye's size relative to the modules varies
// between printers, so scales from 0.76 to 1.32 of the rings' measure are searched.
struct TTurn {
    double angle;
    bool mirrored;
    double scale;
    int run; // how many angle steps scored best together: longer is surer
};

std::vector<TTurn> findTurns(const TBitMatrix& bits, const TPose& pose) {
    constexpr int STEPS = 360;
    constexpr int SCALE_STEPS = 15;
    std::vector<TTurn> turns;
    std::vector<int> scores(idx(SCALE_STEPS * 2 * STEPS));
    std::array<T2, ORIENTATION.size()> points{};
    for (size_t i = 0; i < ORIENTATION.size(); ++i)
        points[i] = gridPoint(ORIENTATION[i].row, ORIENTATION[i].column, ROW_PITCHES[0]);
    int best = 0;
    for (int si = 0; si < SCALE_STEPS; ++si)
        for (int mirror = 0; mirror < 2; ++mirror)
            for (int k = 0; k < STEPS; ++k) {
                const TPlacement p = place(pose, 2 * std::numbers::pi * k / STEPS, mirror == 1, 0.76 + 0.04 * si);
                // Only scores of 16 and more count: the count stops at the third miss.
                int misses = 0;
                for (size_t i = 0; i < ORIENTATION.size(); ++i)
                    if (sample(bits, p.map(points[i].x, points[i].y)) != ORIENTATION[i].dark && ++misses > 2) break;
                const int score = static_cast<int>(ORIENTATION.size()) - misses;
                scores[idx((si * 2 + mirror) * STEPS + k)] = score;
                best = std::max(best, score);
            }
    if (best < 16) return turns;
    for (int si = 0; si < SCALE_STEPS; ++si)
        for (int mirror = 0; mirror < 2; ++mirror) {
            const int* s = scores.data() + idx((si * 2 + mirror) * STEPS);
            // Runs of the best score, taken circularly from a place below it.
            int start = -1;
            for (int k = 0; k < STEPS; ++k)
                if (s[k] < best) {
                    start = k;
                    break;
                }
            if (start < 0) continue; // every angle scores alike: no turn to tell
            int runBegin = -1;
            for (int i = 1; i <= STEPS; ++i) {
                const int k = (start + i) % STEPS;
                const bool top = s[k] == best && i < STEPS;
                if (top && runBegin < 0) runBegin = i;
                if (!top && runBegin >= 0) {
                    const double middle = start + (runBegin + i - 1) / 2.0;
                    turns.push_back(
                        {2 * std::numbers::pi * middle / STEPS, mirror == 1, 0.76 + 0.04 * si, i - runBegin});
                    runBegin = -1;
                }
            }
        }
    std::stable_sort(turns.begin(), turns.end(), [](const TTurn& a, const TTurn& b) { return a.run > b.run; });
    if (turns.size() > 4) turns.resize(4);
    return turns;
}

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

// Coordinate descent on the placement's shape, centre and perspective to the sharpest fit; for
// tilted and warped pictures, whose modules drift off the bullseye's affine placement outward.
// Six rounds: the steps halve after each round that finds nothing better, and the fits have
// settled by then.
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

TBitMatrix sampleGrid(const TBitMatrix& bits, const TPlacement& p, double rowPitch) {
    TBitMatrix grid(GRID_WIDTH, GRID_HEIGHT);
    for (int r = 0; r < GRID_HEIGHT; ++r)
        for (int c = 0; c < GRID_WIDTH; ++c) {
            const T2 g = gridPoint(r, c, rowPitch);
            if (sample(bits, p.map(g.x, g.y))) grid.setBit(c, r, true);
        }
    return grid;
}

// A module of the primary message and the bit of it that the module carries.
struct TPrimaryModule {
    T2 point; // in modules from the bullseye's centre
    int bit;
};

std::vector<TPrimaryModule> primaryModules(double rowPitch) {
    std::vector<TPrimaryModule> modules;
    for (int r = 0; r < GRID_HEIGHT; ++r)
        for (int c = 0; c < GRID_WIDTH; ++c) {
            const int bit = moduleBit(r, c);
            if (bit >= 0 && bit < PRIMARY_CODEWORDS * 6) modules.push_back({gridPoint(r, c, rowPitch), bit});
        }
    return modules;
}

// The codewords of the primary message alone, as the whole grid would give them (the rest zero).
std::array<int, CODEWORD_COUNT> primaryCodewords(const TBitMatrix& bits, const TPlacement& p,
                                                 const std::vector<TPrimaryModule>& modules) {
    std::array<int, CODEWORD_COUNT> codewords{};
    for (const TPrimaryModule& m : modules)
        if (sample(bits, p.map(m.point.x, m.point.y))) codewords[idx(m.bit / 6)] |= 1 << (m.bit % 6);
    return codewords;
}

} // namespace

std::vector<TBullseye> findBullseyes(const TBitMatrix& bits) {
    std::vector<TBullseye> found;
    const int width = bits.width();
    const int height = bits.height();
    if (width < 15 || height < 15) return found;
    TBitArray row;
    std::vector<int> starts; // run starts; runs alternate, the first light
    for (int y = 1; y < height - 1 && static_cast<int>(found.size()) < MAX_BULLSEYES * 4; y += 2) {
        bits.getRow(y, row);
        starts.clear();
        int x = 0;
        bool dark = false;
        starts.push_back(0);
        while (x < width) {
            x = dark ? row.getNextUnset(x) : row.getNextSet(x);
            if (x >= width) break;
            dark = !dark;
            starts.push_back(x);
        }
        starts.push_back(width);
        // Runs i (light when i is even). The pattern starts on a dark run.
        const int runCount = static_cast<int>(starts.size()) - 1;
        for (int i = 1; i + 10 < runCount; i += 2) {
            std::array<double, 11> runs{};
            for (int k = 0; k < 11; ++k) runs[static_cast<size_t>(k)] = starts[idx(i + k + 1)] - starts[idx(i + k)];
            const double unit = ringUnit(runs);
            if (unit == 0) continue;
            const double cx = (starts[idx(i + 5)] + starts[idx(i + 6)]) / 2.0;
            const bool near = std::any_of(found.begin(), found.end(), [&](const TBullseye& b) {
                return std::abs(b.x - cx) < 3 * unit && std::abs(b.y - y) < 6 * unit;
            });
            if (near) continue;
            // Confirm down the column, then across again at the centre found.
            double offset = 0;
            double vUnit = 0;
            if (!lineThrough(bits, cx, y + 0.5, 0, 1, unit * 12, offset, vUnit)) continue;
            const double cy = y + 0.5 + offset;
            double hUnit = 0;
            if (!lineThrough(bits, cx, cy, 1, 0, unit * 12, offset, hUnit)) continue;
            // A true centre stays put: the row already crossed it.
            if (std::abs(offset) > unit) continue;
            const double x = cx + offset;
            if (!lineThrough(bits, x, cy, 0, 1, unit * 12, offset, vUnit) || std::abs(offset) > unit) continue;
            found.push_back({x, cy + offset, (hUnit + vUnit) / 2});
        }
    }
    if (found.size() > MAX_BULLSEYES) found.resize(MAX_BULLSEYES);
    return found;
}

std::vector<TMatrixRead> TMaxiCodeReader::read(const TBitMatrix& bits, const THints& /*hints*/) {
    std::vector<TMatrixRead> reads;
    // The primary message's modules at each row pitch, made once a bullseye is found.
    std::vector<TPrimaryModule> primary0;
    std::vector<TPrimaryModule> primary1;
    for (const TBullseye& bullseye : findBullseyes(bits)) {
        const auto pose = measurePose(bits, bullseye.x, bullseye.y, bullseye.module);
        if (!pose) continue;
        const bool seen = std::any_of(reads.begin(), reads.end(), [&](const TMatrixRead& r) {
            const double mx = (r.points[0].x() + r.points[2].x()) / 2;
            const double my = (r.points[0].y() + r.points[2].y()) / 2;
            return std::hypot(mx - pose->cx, my - pose->cy) < 10 * bullseye.module;
        });
        if (seen) continue;
        if (primary0.empty()) {
            primary0 = primaryModules(ROW_PITCHES[0]);
            primary1 = primaryModules(ROW_PITCHES[1]);
        }
        std::optional<TMaxiCodeContent> content;
        TPlacement placement{};
        int primaryReads = 0; // placements whose primary message corrected
        double pitch = ROW_PITCHES[0];
        const double module = std::sqrt(std::abs(pose->m[0][0] * pose->m[1][1] - pose->m[0][1] * pose->m[1][0]));
        const auto tryPlacement = [&](double rowPitch) {
            // The primary message first: most placements tried are off, and it is 120 of the 990 modules.
            auto primary = primaryCodewords(bits, placement, rowPitch == ROW_PITCHES[0] ? primary0 : primary1);
            if (!correctPrimary(primary)) return false;
            ++primaryReads;
            auto codewords = gridCodewords(sampleGrid(bits, placement, rowPitch));
            if (!codewords || !correctPrimary(*codewords)) return false;
            content = decodeCodewords(*codewords);
            pitch = rowPitch;
            return content.has_value();
        };
        const auto attempt = [&](const TTurn& turn, double dTurn, double scale, double rowPitch, double g, double h) {
            placement = place(*pose, turn.angle + dTurn, turn.mirrored, scale * turn.scale);
            placement.g = g;
            placement.h = h;
            placement.module = module;
            return tryPlacement(rowPitch);
        };
        bool refined = false;
        const auto tryTurn = [&](const TTurn& turn) {
            const int primaryReadsBefore = primaryReads;
            // Small changes of scale, turn and row pitch first, then perspective.
            static constexpr std::array<double, 5> SCALES = {1.0, 0.98, 1.02, 0.96, 1.04};
            static constexpr std::array<double, 3> TURNS = {0.0, -0.012, 0.012};
            for (double rowPitch : ROW_PITCHES)
                for (double scale : SCALES)
                    for (double dTurn : TURNS)
                        if (attempt(turn, dTurn, scale, rowPitch, 0, 0)) return true;
            // The sharpest placement near the first one, then perspectives. The costly refinement
            // only where a placement of this turn already read the primary message, which is near the
            // bullseye: the turn is then right and only the outer modules are off. Once a bullseye.
            if (!refined && primaryReads > primaryReadsBefore) {
                refined = true;
                TPlacement start = place(*pose, turn.angle, turn.mirrored, turn.scale);
                start.module = module;
                placement = refine(bits, start, ROW_PITCHES[0]);
                if (tryPlacement(ROW_PITCHES[0])) return true;
            }
            static constexpr std::array<double, 6> TILTS = {-0.004, 0.004, -0.008, 0.008, -0.012, 0.012};
            for (double g : TILTS)
                for (double h : TILTS)
                    if (attempt(turn, 0, 1, ROW_PITCHES[0], g, h)) return true;
            for (double g : TILTS)
                if (attempt(turn, 0, 1, ROW_PITCHES[0], g, 0) || attempt(turn, 0, 1, ROW_PITCHES[0], 0, g)) return true;
            return false;
        };
        const auto turns = findTurns(bits, *pose);
        if (!std::any_of(turns.begin(), turns.end(), tryTurn)) continue;
        {
            const double top = -(CENTRE_ROW + 0.5) * pitch;
            const double bottom = (GRID_HEIGHT - CENTRE_ROW - 0.5) * pitch;
            const double left = -CENTRE_COLUMN;
            const double right = GRID_WIDTH - CENTRE_COLUMN;
            std::vector<TResultPoint> points;
            for (T2 corner : {T2{left, top}, T2{right, top}, T2{right, bottom}, T2{left, bottom}}) {
                const T2 p = placement.map(corner.x, corner.y);
                points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
            }
            std::vector<uint8_t> raw(content->codewords.begin(), content->codewords.end());
            TDecoderResult decoded(std::move(raw), content->text, {}, content->enhanced ? "enhanced" : "standard");
            decoded.ErrorsCorrected = content->errorsCorrected;
            TSymbolDetails details;
            details.mode = content->mode;
            details.structuredAppendIndex = content->structuredAppendIndex;
            details.structuredAppendCount = content->structuredAppendCount;
            reads.push_back({std::move(decoded), std::move(points), TBarcodeFormat::MAXICODE, details});
        }
    }
    return reads;
}

} // namespace barcode::maxicode
