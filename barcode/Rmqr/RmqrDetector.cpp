#include "barcode/Rmqr/RmqrDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "barcode/Common/Detector/MathUtils.h"
#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/Model/DefaultGridSampler.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/FinderPatternFinder.h"
#include "barcode/Rmqr/RmqrVersion.h"

namespace barcode::rmqr {

namespace {

struct TVec {
    float x = 0;
    float y = 0;
};
TVec operator+(TVec a, TVec b) { return {a.x + b.x, a.y + b.y}; }
TVec operator-(TVec a, TVec b) { return {a.x - b.x, a.y - b.y}; }
TVec operator*(float s, TVec a) { return {s * a.x, s * a.y}; }
float length(TVec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// A quarter turn that keeps the picture's handedness (x right, y down): columns to rows.
TVec quarterTurn(TVec a) { return {-a.y, a.x}; }

// The pixel under a point; NaN and far-away points read as light.
bool darkAt(const TBitMatrix& image, TVec p) {
    if (!(p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(image.width()) && p.y < static_cast<float>(image.height())))
        return false;
    return image.getBit(static_cast<int>(p.x), static_cast<int>(p.y));
}

struct TFinder {
    TVec centre;
    float moduleSize; // along a row or a column of the picture
    int count;
};

constexpr size_t MAX_FINDERS = 40;
constexpr float MIN_MODULE = 1.2f;
constexpr float MAX_MODULE = 60.0f;

// The five runs of a finder crossed through `centre` along (dx, dy): the centre run, then both
// rings on either side. Their total and the centre's offset along the line; nothing when the
// runs are not 1:1:3:1:1.
std::optional<std::pair<int, float>> crossCheck(const TBitMatrix& image, int cx, int cy, int dx, int dy, int maxCount) {
    auto dark = [&](int k) { return image.getBit(cx + k * dx, cy + k * dy); };
    auto inside = [&](int k) {
        const int x = cx + k * dx;
        const int y = cy + k * dy;
        return x >= 0 && y >= 0 && x < image.width() && y < image.height();
    };
    if (!dark(0)) return std::nullopt;
    std::array<int, 5> runs{};
    int back = 0;
    while (inside(-back - 1) && dark(-back - 1) && back < maxCount) ++back;
    int k = -back - 1;
    for (int state = 1; state >= 0; --state) {
        const bool wantDark = state == 0;
        while (inside(k) && dark(k) == wantDark && runs[static_cast<size_t>(state)] < maxCount) {
            ++runs[static_cast<size_t>(state)];
            --k;
        }
    }
    int fwd = 1;
    while (inside(fwd) && dark(fwd) && fwd < maxCount) ++fwd;
    runs[2] = back + fwd;
    k = fwd;
    for (int state = 3; state <= 4; ++state) {
        const bool wantDark = state == 4;
        while (inside(k) && dark(k) == wantDark && runs[static_cast<size_t>(state)] < maxCount) {
            ++runs[static_cast<size_t>(state)];
            ++k;
        }
    }
    if (!qrcode::TFinderPatternFinder::isFinderRatio(runs)) return std::nullopt;
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    // The centre run covers [-back, fwd) from the start pixel.
    return std::make_pair(total, static_cast<float>(fwd - back) / 2.0f);
}

std::vector<TFinder> findFinders(const TBitMatrix& image) {
    std::vector<TFinder> finders;
    const int width = image.width();
    const int height = image.height();
    const int maxCount = static_cast<int>(MAX_MODULE) * 3;
    // Five runs ending at x (exclusive) on row y.
    const auto check = [&](const std::array<int, 5>& runs, int x, int y) {
        if (qrcode::TFinderPatternFinder::isFinderRatio(runs)) {
            const int cx = x - runs[4] - runs[3] - (runs[2] + 1) / 2;
            // Centre by the middle of a column, then of a row through it; a second round
            // because the two middles of a sheared finder meet at its centre only once both
            // lines pass through it. Pixel x covers [x, x + 1).
            float xc = static_cast<float>(cx);
            float yc = static_cast<float>(y);
            // Plain values rather than optionals: GCC's uninitialised-use analysis loses track of
            // optionals assigned in a loop under the thread sanitizer.
            std::pair<int, float> vertical{0, 0.0f}, horizontal{0, 0.0f};
            bool centred = false;
            for (int round = 0; round < 2; ++round) {
                centred = false;
                const int px = static_cast<int>(std::floor(xc));
                const auto down = crossCheck(image, px, static_cast<int>(std::floor(yc)), 0, 1, maxCount);
                if (!down) break;
                vertical = *down;
                yc = std::floor(yc) + vertical.second;
                const auto across = crossCheck(image, px, static_cast<int>(std::floor(yc)), 1, 0, maxCount);
                if (!across) break;
                horizontal = *across;
                xc = static_cast<float>(px) + horizontal.second;
                centred = true;
            }
            if (centred) {
                if (crossCheck(image, static_cast<int>(std::floor(xc)), static_cast<int>(std::floor(yc)), 1, 1,
                               maxCount)) {
                    const TVec centre{xc, yc};
                    const float moduleSize = static_cast<float>(vertical.first + horizontal.first) / 14.0f;
                    auto near = std::find_if(finders.begin(), finders.end(), [&](const TFinder& f) {
                        return length(f.centre - centre) < 2.0f * std::max(f.moduleSize, moduleSize);
                    });
                    if (near == finders.end()) {
                        if (finders.size() < MAX_FINDERS * 4 && moduleSize >= MIN_MODULE && moduleSize <= MAX_MODULE)
                            finders.push_back({centre, moduleSize, 1});
                    } else {
                        const float n = static_cast<float>(near->count);
                        near->centre = (1.0f / (n + 1)) * (n * near->centre + centre);
                        near->moduleSize = (n * near->moduleSize + moduleSize) / (n + 1);
                        ++near->count;
                    }
                }
            }
        }
    };
    TBitArray row(width);
    for (int y = 1; y < height; y += 2) {
        image.getRow(y, row);
        // The runs of the row from its first dark pixel, word by word; every dark run that ends
        // five runs (dark, light, dark, light, dark) is a possible finder's row.
        std::array<int, 5> runs{};
        int darkRuns = 0;
        for (int x = row.getNextSet(0); x < width;) {
            const int end = row.getNextUnset(x);
            runs = {runs[1], runs[2], runs[3], runs[4], end - x};
            if (++darkRuns >= 3) check(runs, end, y);
            if (end >= width) break;
            x = row.getNextSet(end);
            runs = {runs[1], runs[2], runs[3], runs[4], x - end};
        }
    }
    std::stable_sort(finders.begin(), finders.end(),
                     [](const TFinder& a, const TFinder& b) { return a.count > b.count; });
    if (finders.size() > MAX_FINDERS) finders.resize(MAX_FINDERS);
    return finders;
}

// The finder and the light ring around it (the quiet zone on two sides, the separator on the
// other two) look the same at every quarter turn: the fit of that 9 x 9 template over angle and
// module size gives the finder's frame up to a quarter turn.
struct TFrame {
    TVec centre;
    TVec u; // one module along a row
    TVec v; // one module down a column
};

int templateScore(const TBitMatrix& image, TVec centre, TVec u, TVec v) {
    int score = 0;
    for (int j = -4; j <= 4; ++j)
        for (int i = -4; i <= 4; ++i) {
            const int ring = std::max(std::abs(i), std::abs(j));
            const bool dark = ring <= 1 || ring == 3;
            score += darkAt(image, centre + static_cast<float>(i) * u + static_cast<float>(j) * v) == dark ? 1 : 0;
        }
    return score;
}

std::optional<TFrame> fitFinder(const TBitMatrix& image, const TFinder& finder) {
    int bestScore = -1;
    TFrame best{};
    auto consider = [&](float angle, float moduleSize) {
        const TVec u{moduleSize * std::cos(angle), moduleSize * std::sin(angle)};
        const TVec v = quarterTurn(u);
        const int score = templateScore(image, finder.centre, u, v);
        if (score > bestScore) {
            bestScore = score;
            best = {finder.centre, u, v};
        }
    };
    constexpr float DEGREE = std::numbers::pi_v<float> / 180.0f;
    for (int degrees = 0; degrees < 90; degrees += 3) {
        // A line of the picture crosses the finder at this angle to its sides, so it sees
        // the modules longer by 1 / cos.
        const int off = std::min(degrees, 90 - degrees);
        consider(static_cast<float>(degrees) * DEGREE, finder.moduleSize * std::cos(static_cast<float>(off) * DEGREE));
    }
    const float angle0 = std::atan2(best.u.y, best.u.x);
    const float size0 = length(best.u);
    for (int d = -2; d <= 2; ++d)
        for (const float scale : {0.9f, 0.95f, 1.0f, 1.05f, 1.1f})
            consider(angle0 + static_cast<float>(d) * DEGREE, size0 * scale);
    // Under perspective the finder is a parallelogram rather than a square: turn and stretch
    // each axis on its own.
    auto refineAxis = [&](bool rows) {
        const TFrame start = best;
        const TVec axis = rows ? start.u : start.v;
        const float angle = std::atan2(axis.y, axis.x);
        const float size = length(axis);
        for (int d = -45; d <= 45; d += 3)
            for (int k = -3; k <= 3; ++k) {
                const float scaled = size * (1.0f + 0.05f * static_cast<float>(k));
                const float a = angle + static_cast<float>(d) * DEGREE;
                const TVec turned{scaled * std::cos(a), scaled * std::sin(a)};
                const TVec u = rows ? turned : start.u;
                const TVec v = rows ? start.v : turned;
                const int score = templateScore(image, finder.centre, u, v);
                if (score > bestScore) {
                    bestScore = score;
                    best = {finder.centre, u, v};
                }
            }
    };
    // Only for what already looks much like a finder: the search is costly.
    for (int round = 0; round < 2 && bestScore >= 60 && bestScore < 81; ++round) {
        refineAxis(false);
        refineAxis(true);
    }
    if (bestScore < 74) return std::nullopt;
    return best;
}

// One run met walking along an edge of the symbol, in pixels from the start, and the middle of
// the run in the picture (moved onto the row's centre line by the outer edge when dark).
struct TRun {
    bool dark;
    float start;
    float end;
    TVec middle;
};

struct TTrace {
    std::vector<TRun> runs;
    TVec origin;    // the corner module's centre, moved onto the line by the edge
    TVec direction; // unit vector of the line walked, as corrected on the way
};

// Walks the centre line of the outermost row (or column) of modules from the centre of the
// corner module `origin` along `along` (one module), keeping to the line by the edge between the
// dark modules and the light quiet zone (outward = `outward`). The runs up to the quiet zone;
// none when the walk finds no quiet zone within `maxModules`.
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

// The modules (first and last, along the edge) of one dark run of an edge row or column.
struct TSpan {
    int first;
    int last;
};

// The dark runs along the top row after the finder's own: single timing modules, three for an
// alignment pattern and for the corner pattern at the end.
std::vector<TSpan> expectedTopRuns(int width) {
    std::vector<TSpan> runs;
    const auto columns = alignmentColumns(width);
    for (int x = 8; x < width; x += 2) {
        const bool merged =
            x + 2 == width - 1 || std::any_of(columns.begin(), columns.end(), [x](int c) { return x == c - 1; });
        runs.push_back({x, merged ? x + 2 : x});
        if (merged) x += 2;
    }
    return runs;
}

// The same along the bottom row after the corner pattern (or the finder in a symbol seven
// modules high), ending with the five modules of the sub-finder.
std::vector<TSpan> expectedBottomRuns(int width, int height) {
    std::vector<TSpan> runs;
    const auto columns = alignmentColumns(width);
    for (int x = height == 7 ? 8 : 4; x < width - 5; x += 2) {
        const bool merged = std::any_of(columns.begin(), columns.end(), [x](int c) { return x == c - 1; });
        runs.push_back({x, merged ? x + 2 : x});
        if (merged) x += 2;
    }
    runs.push_back({width - 5, width - 1});
    return runs;
}

// The same down the left column after the finder.
std::vector<TSpan> expectedLeftRuns(int height) {
    std::vector<TSpan> runs;
    for (int y = 8; y < height; y += 2) {
        if (y + 3 == height) {
            runs.push_back({y, y + 2});
            break;
        }
        runs.push_back({y, y});
    }
    return runs;
}

// The dark runs after the first, when they are the expected ones in number and length.
std::optional<std::vector<const TRun*>> matchRuns(const std::vector<TRun>& runs, const std::vector<TSpan>& expected) {
    std::vector<const TRun*> dark;
    float lightTotal = 0;
    int lightCount = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].dark) {
            dark.push_back(&runs[i]);
        } else if (i + 1 < runs.size()) {
            lightTotal += runs[i].end - runs[i].start;
            ++lightCount;
        }
    }
    if (dark.size() != expected.size() || lightCount == 0) return std::nullopt;
    // Light runs are all one module long.
    const float module = lightTotal / static_cast<float>(lightCount);
    for (size_t i = 0; i < dark.size(); ++i) {
        const float modules = (dark[i]->end - dark[i]->start) / module;
        const int want = expected[i].last - expected[i].first + 1;
        const bool fits = want == 1   ? modules < 2.0f
                          : want == 3 ? modules >= 2.0f && modules < 4.2f
                                      : modules >= 3.8f && modules < 6.5f;
        if (!fits) return std::nullopt;
    }
    return dark;
}

float runModules(const std::vector<TRun>& runs, size_t index, float module) {
    return (runs[index].end - runs[index].start) / module;
}

int measureWidth(const std::vector<TRun>& runs) {
    for (const int width : {27, 43, 59, 77, 99, 139})
        if (matchRuns(runs, expectedTopRuns(width))) return width;
    return 0;
}

int measureHeight(const std::vector<TRun>& runs, float module) {
    // Without timing after the finder the symbol is seven modules high.
    if (runs.size() == 2) return runModules(runs, 0, module) < 8.5f ? 7 : 0;
    for (const int height : {9, 11, 13, 15, 17})
        if (matchRuns(runs, expectedLeftRuns(height))) return height;
    return 0;
}

// The sub-finder and what surrounds it (the light quiet zone beyond the last row and column,
// the timing modules just before it on the bottom row and the right column) around a predicted
// centre: the middle of the best positions in a window of two modules each way, and the score
// out of 38 there.
std::pair<TVec, int> findSubFinder(const TBitMatrix& image, TVec predicted, TVec u, TVec v, int height) {
    int bestScore = -1;
    TVec sum{};
    int count = 0;
    auto at = [&](TVec centre, int i, int j) {
        return darkAt(image, centre + static_cast<float>(i) * u + static_cast<float>(j) * v);
    };
    // In a symbol seven modules high the module above the pattern belongs to the corner pattern.
    const bool aboveDark = height == 7;
    for (int dj = -8; dj <= 8; ++dj)
        for (int di = -8; di <= 8; ++di) {
            const TVec centre = predicted + (0.25f * static_cast<float>(di)) * u + (0.25f * static_cast<float>(dj)) * v;
            int score = (at(centre, -3, 2) ? 0 : 1) + (at(centre, 2, -3) == aboveDark ? 1 : 0);
            for (int j = -2; j <= 3; ++j)
                for (int i = -2; i <= 3; ++i) {
                    const bool dark = i < 3 && j < 3 && std::max(std::abs(i), std::abs(j)) != 1;
                    score += at(centre, i, j) == dark ? 1 : 0;
                }
            if (score > bestScore) {
                bestScore = score;
                sum = centre;
                count = 1;
            } else if (score == bestScore) {
                sum = sum + centre;
                ++count;
            }
        }
    return {(1.0f / static_cast<float>(count)) * sum, bestScore};
}

// A grid point (module coordinates, centres at .5) and where it was seen.
struct TMatch {
    TVec grid;
    TVec image;
};

// The projective transform from grid to picture that fits the matches best in the least-squares
// sense; nothing when the system is degenerate. Coordinates are normalised first so that the
// equations are well conditioned.
std::optional<TPerspectiveTransform> fitTransform(const std::vector<TMatch>& matches, float gridScale) {
    if (matches.size() < 4) return std::nullopt;
    double cx = 0;
    double cy = 0;
    for (const TMatch& m : matches) {
        cx += m.image.x;
        cy += m.image.y;
    }
    cx /= static_cast<double>(matches.size());
    cy /= static_cast<double>(matches.size());
    double spread = 0;
    for (const TMatch& m : matches) spread += std::abs(m.image.x - cx) + std::abs(m.image.y - cy);
    spread /= static_cast<double>(matches.size());
    if (!(spread > 1e-3)) return std::nullopt;
    const double gs = gridScale;

    // Normal equations of x' (h0 X + h1 Y + h2 - h6 X x' - h7 Y x') and y' (h3 X + h4 Y + h5 - ...).
    std::array<std::array<double, 9>, 8> a{};
    auto add = [&](const std::array<double, 8>& row, double rhs) {
        for (size_t i = 0; i < 8; ++i) {
            for (size_t j = 0; j < 8; ++j) a[i][j] += row[i] * row[j];
            a[i][8] += row[i] * rhs;
        }
    };
    for (const TMatch& m : matches) {
        const double gx = m.grid.x / gs;
        const double gy = m.grid.y / gs;
        const double ix = (m.image.x - cx) / spread;
        const double iy = (m.image.y - cy) / spread;
        add({gx, gy, 1, 0, 0, 0, -gx * ix, -gy * ix}, ix);
        add({0, 0, 0, gx, gy, 1, -gx * iy, -gy * iy}, iy);
    }
    // Gaussian elimination with partial pivoting.
    for (size_t col = 0; col < 8; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < 8; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
        if (!(std::abs(a[pivot][col]) > 1e-12)) return std::nullopt;
        std::swap(a[col], a[pivot]);
        for (size_t r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = a[r][col] / a[col][col];
            for (size_t k = col; k < 9; ++k) a[r][k] -= f * a[col][k];
        }
    }
    std::array<double, 8> h{};
    for (size_t i = 0; i < 8; ++i) h[i] = a[i][8] / a[i][i];
    // Undo the normalisation: picture = spread * normalised + centre, grid = gs * normalised.
    const double g1 = 1.0 / gs;
    const double h0 = h[0] * g1, h1 = h[1] * g1, h3 = h[3] * g1, h4 = h[4] * g1, h6 = h[6] * g1, h7 = h[7] * g1;
    const auto f = [](double v) { return static_cast<float>(v); };
    // Coefficients far outside any picture's scale stand for a degenerate fit (and would not fit
    // in a float).
    for (const double v : {h0, h1, h[2], h3, h4, h[5], h6, h7})
        if (!(std::abs(v) < 1e6)) return std::nullopt;
    // x' = spread * (h0 X + h1 Y + h2) / d + cx, with d = h6 X + h7 Y + 1.
    return TPerspectiveTransform(f(spread * h0 + cx * h6), f(spread * h1 + cx * h7), f(spread * h[2] + cx),
                                 f(spread * h3 + cy * h6), f(spread * h4 + cy * h7), f(spread * h[5] + cy), f(h6),
                                 f(h7), 1.0f);
}

std::optional<TRmqrCandidate> locate(const TBitMatrix& image, const TFrame& frame) {
    // Centre of the corner module (0, 0).
    const TVec origin = frame.centre - 3.0f * frame.u - 3.0f * frame.v;
    // Perspective may stretch the far end: room for modules up to half as long again.
    const TTrace topTrace = traceEdge(image, origin, frame.u, -1.0f * frame.v, 210);
    const std::vector<TRun>& top = topTrace.runs;
    if (top.size() < 4 || !top[0].dark) return std::nullopt;
    const float topModule = length(frame.u);
    const float finderTop = runModules(top, 0, topModule);
    if (finderTop < 5.5f || finderTop > 8.5f) return std::nullopt;
    const int width = measureWidth(top);
    if (width == 0) return std::nullopt;

    const TTrace leftTrace = traceEdge(image, topTrace.origin, frame.v, -1.0f * frame.u, 20);
    const std::vector<TRun>& left = leftTrace.runs;
    if (left.size() < 2 || !left[0].dark) return std::nullopt;
    const int height = measureHeight(left, length(frame.v));
    if (height == 0) return std::nullopt;
    if (rmqrVersionIndex(width, height) < 0) return std::nullopt;

    // Centres of the last module of the top row and of the left column, on the traced lines.
    const auto lastDarkEnd = [](const std::vector<TRun>& runs) { return runs[runs.size() - 2].end; };
    const TVec topRight = topTrace.origin + (lastDarkEnd(top) - 0.5f * topModule) * topTrace.direction;
    const TVec bottomLeft = leftTrace.origin + (lastDarkEnd(left) - 0.5f * length(frame.v)) * leftTrace.direction;
    // The corner module sits where the two traced lines cross.
    TVec corner = leftTrace.origin;
    const TVec dt = topTrace.direction;
    const TVec dl = leftTrace.direction;
    const float det = dt.x * dl.y - dt.y * dl.x;
    if (std::abs(det) > 0.3f) {
        const TVec diff = leftTrace.origin - topTrace.origin;
        const float t = (diff.x * dl.y - diff.y * dl.x) / det;
        corner = topTrace.origin + t * dt;
    }

    const TVec u = (1.0f / static_cast<float>(width - 1)) * (topRight - corner);
    const TVec v = (1.0f / static_cast<float>(height - 1)) * (bottomLeft - corner);
    // The bottom row ends in the sub-finder's five modules: where they end tells where the
    // sub-finder is under perspective better than the parallelogram of the other three corners.
    const TTrace bottomTrace = traceEdge(image, bottomLeft, u, v, width * 3 / 2);
    const auto bottomSpans = expectedBottomRuns(width, height);
    const auto bottomRuns = matchRuns(bottomTrace.runs, bottomSpans);
    TVec predicted = corner + static_cast<float>(width - 3) * u + static_cast<float>(height - 3) * v;
    TVec localU = u;
    TVec localV = v;
    if (bottomRuns) {
        const TRun& last = *bottomRuns->back();
        const float module = (last.end - last.start) / 5.0f;
        const TVec bottomRight = bottomTrace.origin + (last.end - 0.5f * module) * bottomTrace.direction;
        localU = module * bottomTrace.direction;
        localV = (1.0f / static_cast<float>(height - 1)) * (bottomRight - topRight);
        predicted = bottomRight - 2.0f * localU - 2.0f * localV;
    }
    const auto [subFinder, score] = findSubFinder(image, predicted, localU, localV, height);
    if (score < 35) return std::nullopt;

    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    std::vector<TMatch> matches{{{3.5f, 3.5f}, frame.centre},
                                {{w - 2.5f, h - 2.5f}, subFinder},
                                {{0.5f, h - 0.5f}, bottomLeft},
                                {{0.5f, 0.5f}, corner}};
    // Every timing module of the top row, and of the bottom row when it reads as it should.
    const auto topRuns = matchRuns(top, expectedTopRuns(width));
    const auto topSpans = expectedTopRuns(width);
    for (size_t i = 0; topRuns && i < topRuns->size(); ++i)
        matches.push_back(
            {{static_cast<float>(topSpans[i].first + topSpans[i].last + 1) / 2.0f, 0.5f}, (*topRuns)[i]->middle});
    for (size_t i = 0; bottomRuns && i < bottomRuns->size(); ++i)
        matches.push_back({{static_cast<float>(bottomSpans[i].first + bottomSpans[i].last + 1) / 2.0f, h - 0.5f},
                           (*bottomRuns)[i]->middle});

    try {
        auto transform = fitTransform(matches, w);
        if (!transform) return std::nullopt;
        auto grid = TDefaultGridSampler::sampleGrid(image, width, height, *transform);
        if (!grid) return std::nullopt;
        std::array<float, 8> corners{0, 0, w, 0, w, h, 0, h};
        transform->transformPoints(corners);
        TRmqrCandidate candidate{std::move(*grid), {}};
        for (size_t i = 0; i < corners.size(); i += 2) candidate.points.emplace_back(corners[i], corners[i + 1]);
        return candidate;
    } catch (const EBarcodeError&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<TRmqrCandidate> detectRmqr(const TBitMatrix& image, size_t maxCandidates) {
    std::vector<TRmqrCandidate> candidates;
    for (const TFinder& finder : findFinders(image)) {
        const auto frame = fitFinder(image, finder);
        if (!frame) continue;
        TFrame turned = *frame;
        for (int quarter = 0; quarter < 4 && candidates.size() < maxCandidates; ++quarter) {
            if (auto candidate = locate(image, turned)) candidates.push_back(std::move(*candidate));
            turned.u = quarterTurn(turned.u);
            turned.v = quarterTurn(turned.v);
        }
    }
    return candidates;
}

} // namespace barcode::rmqr
