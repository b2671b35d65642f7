#include "barcode/Pdf417/MicroPdf417Reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "barcode/Pdf417/MicroPdf417Sizes.h"
#include "barcode/Pdf417/Pdf417Decoder.h"
#include "barcode/Pdf417/Pdf417Patterns.h"

namespace barcode::pdf417 {

namespace {

// Busy-cell grid of the cheap first look.
constexpr int CELL = 16;
constexpr int LINE_STEP = 4;        // every 4th row and column is looked at
constexpr int BUSY_TRANSITIONS = 8; // transitions in a cell's sampled lines
constexpr int MIN_CELLS = 6;        // the smallest symbol at 1.5 px a module covers about that many
constexpr int MAX_PATCHES = 4;      // patches probed per view
constexpr size_t MAX_BOXES = 64;    // busy areas merged per view
constexpr int MAX_PATCH_SIDE = 900; // larger busy areas are not one symbol
constexpr double MAX_MODULE = 8.0;  // pixels a module; larger symbols are read in a halved view
constexpr double MIN_MODULE = 0.9;
constexpr double MAX_DENSE_MODULE = 5.5;
constexpr int PROBE_STEP = 4;
constexpr double PROBE_SPACING = 3.0; // pixels between probe lines
constexpr double MAX_PROBE_SPACING = 12.0;
constexpr double PROBE_SAMPLES = 60'000;
constexpr int MIN_PROBE_HITS = 2;
constexpr int MIN_STACKED = 2;                    // pairs of hits stacked as rows of a symbol
constexpr int FINE_ANGLES = 3;                    // dense scans each side of the best probe angle
constexpr double FINE_STEP = 1.0;                 // degrees
constexpr long long MAX_SAMPLES = 300'000;        // pixels sampled by the probes per view
constexpr long long MAX_FINE_SAMPLES = 1'500'000; // pixels sampled by the dense scan of one patch
constexpr size_t MAX_SIZE_TRIES = 6;              // sizes tried per patch

constexpr int SIDE = 0;
constexpr int CENTRE = 1;

struct TPoint {
    double x = 0;
    double y = 0;
};

// One codeword seen beside a row address pattern.
struct TVote {
    int kind;     // SIDE or CENTRE
    int rap;      // 0..51
    int offset;   // +1, +2 after the pattern, -1, -2 before it
    int cluster;  // 0..2
    int codeword; // 0..928
    TPoint start; // the codeword's first and last edge in the view
    TPoint end;
};

// The module widths of `count` elements between edges[first] and edges[first + count] spread over
// `modules` modules, as a bit pattern (first element a bar); -1 when they do not fit.
int64_t patternOf(const std::vector<double>& edges, size_t first, int count, int modules) {
    const double total = edges[first + static_cast<size_t>(count)] - edges[first];
    if (total <= 0) return -1;
    const double scale = modules / total;
    int64_t pattern = 0;
    int previous = 0;
    for (int k = 1; k <= count; ++k) {
        const double position = (edges[first + static_cast<size_t>(k)] - edges[first]) * scale;
        const int rounded = k == count ? modules : static_cast<int>(std::lround(position));
        const int width = rounded - previous;
        if (width < 1 || width > 6) return -1;
        if (k < count && std::abs(position - rounded) > 0.45) return -1;
        for (int m = 0; m < width; ++m) pattern = pattern << 1 | ((k - 1) % 2 == 0 ? 1 : 0);
        previous = rounded;
    }
    return pattern;
}

// Where strong hits were seen, in the view, and the largest module they had.
struct THitBox {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300, module = 0;
    bool empty() const { return left > right; }
    void add(TPoint p, double m) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        module = std::max(module, m);
    }
    // Row patterns (kind and index) of the hits: a symbol shows several rows, while a linear
    // barcode that happens to fit shows the same pattern on every line across its bars.
    std::array<bool, 104> seen{};
    int distinct = 0;
    void mark(int key) {
        if (key < 0 || key >= 104 || seen[static_cast<size_t>(key)]) return;
        seen[static_cast<size_t>(key)] = true;
        ++distinct;
    }
    // Each hit's pattern, reading direction, place along its line and the line's offset: the rows of
    // a symbol stack their patterns at one place along the lines, with row addresses that step by
    // one from a row to the next, while the bars of a linear barcode repeat one pattern on every line.
    struct THit {
        int key;
        int direction;
        double along;
        double across;
        double module;
    };
    std::vector<THit> hits;
    static constexpr size_t MAX_HITS = 512;
    // Pairs of hits on different lines that are neighbouring rows (or rows a few apart) of one
    // symbol; counting stops at `enough`.
    int stacked(int enough) const {
        int pairs = 0;
        for (size_t a = 0; a < hits.size(); ++a) {
            for (size_t b = a + 1; b < hits.size(); ++b) {
                const THit& p = hits[a];
                const THit& q = hits[b];
                if (p.direction != q.direction || p.key / 52 != q.key / 52) continue;
                const int difference = std::abs(p.key - q.key);
                const int step = std::min(difference, 52 - difference); // row addresses wrap after 52
                if (step < 1 || step > 3) continue;
                const double module = std::max(p.module, q.module);
                if (std::abs(p.along - q.along) > 1.5 * module) continue;
                const double gap = std::abs(p.across - q.across);
                if (gap < 0.5 || gap > 12 * module * step) continue;
                if (++pairs >= enough) return pairs;
            }
        }
        return pairs;
    }
};

class TScanner {
public:
    explicit TScanner(const TBitMatrix& bits) : FBits(bits) {}

    // The pixels a scan of the box samples.
    static long long cost(int left, int top, int right, int bottom, double spacing) {
        const double radius = std::hypot(right - left, bottom - top) / 2.0 + 2;
        return static_cast<long long>((2 * radius / spacing + 1) * (2 * radius + 1));
    }

    // Lines across the box at `degrees`, `spacing` apart; every vote found is added. The number of
    // row patterns followed by a codeword is returned.
    int scan(int left, int top, int right, int bottom, double degrees, double spacing, std::vector<TVote>& votes,
             THitBox* box = nullptr) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        const double dx = std::cos(radians);
        const double dy = std::sin(radians);
        const double cx = (left + right) / 2.0;
        const double cy = (top + bottom) / 2.0;
        const double radius = std::hypot(right - left, bottom - top) / 2.0 + 2;
        const int steps = static_cast<int>(radius);
        int hits = 0;
        const double length = 2 * steps + 1; // samples a whole line would have
        const std::vector<uint32_t>& words = FBits.bits();
        const size_t rowSize = static_cast<size_t>(FBits.rowSize());
        const int64_t width = FBits.width();
        const int64_t height = FBits.height();
        std::vector<double> edges, reversedEdges;
        std::vector<uint8_t> colours, reversedColours;
        if (!(spacing > 0)) return hits;
        const int lines = static_cast<int>(std::min(2 * radius / spacing, 1e6));
        for (int line = 0; line <= lines; ++line) {
            const double t = -radius + line * spacing;
            const double ox = cx - t * dy;
            const double oy = cy + t * dx;
            // The part of the line inside the box; the rest reads as white.
            double u0 = -steps;
            double u1 = steps;
            auto clip = [&](double origin, double direction, double low, double high) {
                if (std::abs(direction) < 1e-9) {
                    if (origin < low || origin >= high) u1 = u0 - 1;
                    return;
                }
                double a = (low - origin) / direction;
                double b = (high - origin) / direction;
                if (a > b) std::swap(a, b);
                u0 = std::max(u0, std::ceil(a));
                u1 = std::min(u1, std::floor(b));
            };
            clip(ox, dx, left, right + 1);
            clip(oy, dy, top, bottom + 1);
            if (u1 - u0 < 20) continue;
            const int first = static_cast<int>(u0) + steps;
            const int last = static_cast<int>(u1) + steps;
            // Edges along the line, in samples from its start. The sample point steps in fixed
            // point (1/65536 pixel), and the words of the matrix are read directly.
            edges.clear();
            colours.clear();
            constexpr double ONE = 65536.0;
            int64_t fx = std::llround((ox + (first - steps) * dx) * ONE);
            int64_t fy = std::llround((oy + (first - steps) * dy) * ONE);
            const int64_t stepX = std::llround(dx * ONE);
            const int64_t stepY = std::llround(dy * ONE);
            uint8_t previous = 2;
            for (int i = first; i <= last; ++i, fx += stepX, fy += stepY) {
                const int64_t x = fx >> 16;
                const int64_t y = fy >> 16;
                uint8_t sample = 0;
                if (x >= 0 && y >= 0 && x < width && y < height)
                    sample = static_cast<uint8_t>(
                        (words[static_cast<size_t>(y) * rowSize + static_cast<size_t>(x >> 5)] >> (x & 31)) & 1u);
                if (sample != previous) {
                    edges.push_back(static_cast<double>(i));
                    colours.push_back(sample);
                    previous = sample;
                }
            }
            edges.push_back(static_cast<double>(last + 1));
            auto where = [&](double s) { return TPoint{ox + (s - steps) * dx, oy + (s - steps) * dy}; };
            for (int direction = 0; direction < 2; ++direction) {
                std::vector<double>& e = reversedEdges;
                std::vector<uint8_t>& c = reversedColours;
                if (direction == 0) {
                    e = edges;
                    c = colours;
                } else {
                    std::reverse(e.begin(), e.end());
                    for (double& v : e) v = length - v;
                    std::reverse(c.begin(), c.end());
                }
                auto at = [&](double s) { return where(direction == 0 ? s : length - s); };
                hits += scanRuns(e, c, votes, at, box, direction, t);
            }
        }
        return hits;
    }

private:
    template <typename TWhere>
    int scanRuns(const std::vector<double>& edges, const std::vector<uint8_t>& colours, std::vector<TVote>& votes,
                 TWhere at, THitBox* box, int direction, double across) {
        const size_t runs = colours.size();
        int hits = 0;
        for (size_t j = 1; j + 6 < runs; ++j) {
            if (colours[j] == 0) continue;
            const double width = edges[j + 6] - edges[j];
            if (width < 10 * MIN_MODULE || width > 10 * MAX_MODULE) continue;
            const int64_t rap = patternOf(edges, j, 6, 10);
            if (rap < 0) continue;
            int kind = SIDE;
            int index = sideRapIndex(static_cast<uint32_t>(rap));
            if (index < 0) {
                kind = CENTRE;
                index = centreRapIndex(static_cast<uint32_t>(rap));
            }
            if (index < 0) continue;
            const double module = width / 10;
            bool hit = false;
            // Codewords after the pattern, then before it. A hit is a pattern with two codewords
            // of one cluster on one side.
            for (int side = 0; side < 2; ++side) {
                int firstCluster = -1;
                for (int k = 1; k <= 2; ++k) {
                    size_t first = 0;
                    if (side == 0) {
                        first = j + 6 + static_cast<size_t>(8 * (k - 1));
                        if (first + 6 >= runs) break;
                    } else {
                        if (j < 8 * static_cast<size_t>(k)) break;
                        first = j - static_cast<size_t>(8 * k);
                    }
                    const double w = first + 8 <= runs ? edges[first + 8] - edges[first] : 0;
                    const int64_t pattern =
                        w < 17 * module * 0.8 || w > 17 * module * 1.25 ? -1 : patternOf(edges, first, 8, 17);
                    if (pattern < 0) {
                        // A one-column row: the codeword is followed by the other row pattern.
                        if (k == 2 && side == 0 && firstCluster >= 0) {
                            if (first + 6 < runs && colours[first] == 1) {
                                const int64_t other = patternOf(edges, first, 6, 10);
                                if (other >= 0 && sideRapIndex(static_cast<uint32_t>(other)) >= 0) hit = true;
                            }
                        }
                        break;
                    }
                    int cluster = -1;
                    int codeword = -1;
                    for (int c = 0; c < 3 && codeword < 0; ++c) {
                        codeword = codewordOf(3 * c, static_cast<uint32_t>(pattern));
                        if (codeword >= 0) cluster = c;
                    }
                    if (codeword < 0) break;
                    votes.push_back(
                        {kind, index, side == 0 ? k : -k, cluster, codeword, at(edges[first]), at(edges[first + 8])});
                    // After a left pattern, the codewords must be of the cluster the pattern names.
                    if (kind == SIDE && side == 0 && cluster != leftCluster(index)) continue;
                    if (k == 1)
                        firstCluster = cluster;
                    else if (cluster == firstCluster)
                        hit = true;
                }
            }
            if (hit) {
                ++hits;
                if (box != nullptr) {
                    // The pattern and the two chunks beside it on either side.
                    const size_t from = j >= 16 ? j - 16 : 0;
                    const size_t to = std::min(runs, j + 22);
                    box->add(at(edges[from]), module);
                    box->add(at(edges[to]), module);
                    box->mark(kind * 52 + index);
                    if (box->hits.size() < THitBox::MAX_HITS)
                        box->hits.push_back({kind * 52 + index, direction, edges[j], across, module});
                }
            }
        }
        return hits;
    }

    const TBitMatrix& FBits;
};

// Slots of a row: 'L' left pattern, 'D' data column, 'C' centre pattern, 'R' right pattern.
std::string_view layout(int columns) {
    switch (columns) {
    case 1: return "LDR";
    case 2: return "LDDR";
    case 3: return "LDCDDR";
    default: return "LDDCDDR";
    }
}

// The module where a slot starts.
int slotStart(std::string_view slots, size_t slot) {
    int x = 0;
    for (size_t i = 0; i < slot; ++i) x += slots[i] == 'D' ? 17 : 10;
    return x;
}

struct TPlaced {
    int row;
    int column; // data column
    const TVote* vote;
};

// Where a vote falls in a symbol of `size`, if it fits there.
std::optional<TPlaced> place(const TVote& v, const TMicroSize& size) {
    const std::string_view slots = layout(size.columns);
    char anchor = 'C';
    int start = size.centreStart;
    if (v.kind == SIDE) {
        anchor = v.offset > 0 ? 'L' : 'R';
        start = v.offset > 0 ? size.leftStart : size.rightStart;
    }
    if (start < 0) return std::nullopt;
    const int row = (v.rap - start + 52) % 52;
    if (row >= size.rows || (size.cluster + row) % 3 != v.cluster) return std::nullopt;
    const size_t anchorSlot = slots.find(anchor);
    const int slot = static_cast<int>(anchorSlot) + v.offset;
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return std::nullopt;
    // Every slot from the pattern to the codeword must be a data column.
    const int step = v.offset > 0 ? 1 : -1;
    for (int s = static_cast<int>(anchorSlot) + step; s != slot + step; s += step)
        if (slots[static_cast<size_t>(s)] != 'D') return std::nullopt;
    int column = 0;
    for (int s = 0; s < slot; ++s)
        if (slots[static_cast<size_t>(s)] == 'D') ++column;
    return TPlaced{row, column, &v};
}

// Corners of the symbol from where its codewords were seen: an affine map from (module, row) to
// the view, fitted by least squares.
std::vector<TResultPoint> corners(const std::vector<TPlaced>& placed, const TMicroSize& size) {
    const std::string_view slots = layout(size.columns);
    std::array<std::array<double, 3>, 3> m{};
    std::array<double, 3> bx{};
    std::array<double, 3> by{};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    auto addPoint = [&](double mx, double my, TPoint p) {
        const std::array<double, 3> a{mx, my, 1};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[static_cast<size_t>(i)][static_cast<size_t>(j)] +=
                    a[static_cast<size_t>(i)] * a[static_cast<size_t>(j)];
            bx[static_cast<size_t>(i)] += a[static_cast<size_t>(i)] * p.x;
            by[static_cast<size_t>(i)] += a[static_cast<size_t>(i)] * p.y;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    for (const TPlaced& p : placed) {
        size_t slot = 0;
        for (int d = -1; slot < slots.size(); ++slot)
            if (slots[slot] == 'D' && ++d == p.column) break;
        const double x = slotStart(slots, slot);
        addPoint(x, p.row + 0.5, p.vote->start);
        addPoint(x + 17, p.row + 0.5, p.vote->end);
    }
    // Solve the normal equations by Cramer's rule.
    auto det3 = [](const std::array<std::array<double, 3>, 3>& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det3(m);
    const double width = slotStart(slots, slots.size());
    if (std::abs(d) > 1e-9) {
        auto solve = [&](const std::array<double, 3>& b) {
            std::array<double, 3> r{};
            for (size_t k = 0; k < 3; ++k) {
                auto a = m;
                for (size_t i = 0; i < 3; ++i) a[i][k] = b[i];
                r[k] = det3(a) / d;
            }
            return r;
        };
        const auto px = solve(bx);
        const auto py = solve(by);
        auto map = [&](double x, double y) {
            return TResultPoint(static_cast<float>(px[0] * x + px[1] * y + px[2]),
                                static_cast<float>(py[0] * x + py[1] * y + py[2]));
        };
        const double rows = size.rows;
        std::vector<TResultPoint> result{map(0, 0), map(width + 1, 0), map(width + 1, rows), map(0, rows)};
        bool finite = true;
        for (const TResultPoint& p : result) finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
        if (finite) return result;
    }
    return {TResultPoint(static_cast<float>(minX), static_cast<float>(minY)),
            TResultPoint(static_cast<float>(maxX), static_cast<float>(minY)),
            TResultPoint(static_cast<float>(maxX), static_cast<float>(maxY)),
            TResultPoint(static_cast<float>(minX), static_cast<float>(maxY))};
}

// The symbol the votes agree on, if its codewords correct and decode.
std::optional<TMatrixRead> decodeVotes(const std::vector<TVote>& votes) {
    struct TCandidate {
        size_t size;
        int erasures;
        int score;
        std::vector<int> codewords;
        std::vector<int> erasedCells;
        std::vector<TPlaced> placed;
    };
    const auto sizes = microSizes();
    std::vector<TCandidate> candidates;
    for (size_t s = 0; s < sizes.size(); ++s) {
        const TMicroSize& size = sizes[s];
        const int cells = size.rows * size.columns;
        TCandidate candidate{s, 0, 0, std::vector<int>(static_cast<size_t>(cells), 0), {}, {}};
        std::vector<uint8_t> filled(static_cast<size_t>(cells), 0);
        for (const TVote& v : votes) {
            if (auto p = place(v, size)) {
                filled[static_cast<size_t>(p->row) * static_cast<size_t>(size.columns) +
                       static_cast<size_t>(p->column)] = 1;
                candidate.placed.push_back(*p);
            }
        }
        for (int i = 0; i < cells; ++i)
            if (filled[static_cast<size_t>(i)] == 0) candidate.erasedCells.push_back(i);
        if (static_cast<int>(candidate.erasedCells.size()) > size.ecCodewords - 2) continue;
        candidate.score = static_cast<int>(candidate.placed.size());
        // The codeword most votes give each cell.
        std::vector<std::pair<int, int>> cellVotes; // (cell, codeword)
        cellVotes.reserve(candidate.placed.size());
        for (const TPlaced& p : candidate.placed)
            cellVotes.emplace_back(p.row * size.columns + p.column, p.vote->codeword);
        std::sort(cellVotes.begin(), cellVotes.end());
        int bestCount = 0;
        for (size_t i = 0; i < cellVotes.size();) {
            size_t j = i;
            while (j < cellVotes.size() && cellVotes[j] == cellVotes[i]) ++j;
            const int count = static_cast<int>(j - i);
            if (i == 0 || cellVotes[i].first != cellVotes[i - 1].first) bestCount = 0;
            if (count > bestCount) {
                bestCount = count;
                candidate.codewords[static_cast<size_t>(cellVotes[i].first)] = cellVotes[i].second;
            }
            i = j;
        }
        candidate.erasures = static_cast<int>(candidate.erasedCells.size());
        if (candidate.erasures <= size.ecCodewords - 2) candidates.push_back(std::move(candidate));
    }
    // The sizes whose cells the votes fill best first.
    std::sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
        return a.erasures != b.erasures ? a.erasures < b.erasures : a.score > b.score;
    });
    for (size_t c = 0; c < candidates.size() && c < MAX_SIZE_TRIES; ++c) {
        const TMicroSize& size = sizes[candidates[c].size];
        const std::vector<int>& codewords = candidates[c].codewords;
        const std::vector<TPlaced>& placed = candidates[c].placed;
        auto content = decodeCodewords(codewords, candidates[c].erasedCells, size.ecCodewords, true);
        if (!content) continue;
        // Keep only the votes that agree with the chosen codewords for the corners.
        std::vector<TPlaced> agreeing;
        for (const TPlaced& p : placed)
            if (p.vote->codeword == codewords[static_cast<size_t>(p.row) * static_cast<size_t>(size.columns) +
                                              static_cast<size_t>(p.column)])
                agreeing.push_back(p);
        TMatrixRead read{std::move(content->decoded), corners(agreeing, size), TBarcodeFormat::MICRO_PDF417,
                         content->details};
        return read;
    }
    return std::nullopt;
}

// The row direction of a patch in degrees: the mean orientation of its edges' normals (bars cross
// the rows), from Sobel gradients, which see slanted staircase edges at their true angle.
struct TOrientation {
    double degrees;
    double anisotropy; // 0 for edges in every direction, 1 for edges of one direction only
};
TOrientation orientation(const TBitMatrix& bits, int left, int top, int right, int bottom) {
    double xx = 0, yy = 0, xy = 0;
    // About 2500 points are enough for the mean.
    const int stride = std::max(2, static_cast<int>(std::sqrt((right - left) * (bottom - top) / 2'500.0)));
    // The neighbours are read from the matrix words directly; the loops stay a pixel inside it.
    const std::vector<uint32_t>& words = bits.bits();
    const size_t rowSize = static_cast<size_t>(bits.rowSize());
    right = std::min(right, bits.width() - 1);
    bottom = std::min(bottom, bits.height() - 1);
    left = std::max(left, 0);
    top = std::max(top, 0);
    for (int y = top + 1; y < bottom - 1; y += stride) {
        for (int x = left + 1; x < right - 1; x += stride) {
            auto b = [&](int dx, int dy) {
                const int px = x + dx;
                return static_cast<int>(
                    (words[static_cast<size_t>(y + dy) * rowSize + static_cast<size_t>(px >> 5)] >> (px & 31)) & 1u);
            };
            const int gx = b(1, -1) + 2 * b(1, 0) + b(1, 1) - b(-1, -1) - 2 * b(-1, 0) - b(-1, 1);
            const int gy = b(-1, 1) + 2 * b(0, 1) + b(1, 1) - b(-1, -1) - 2 * b(0, -1) - b(1, -1);
            xx += gx * gx;
            yy += gy * gy;
            xy += gx * gy;
        }
    }
    const double spread = std::hypot(xx - yy, 2 * xy);
    return {0.5 * std::atan2(2 * xy, xx - yy) * 180.0 / 3.14159265358979323846, xx + yy > 0 ? spread / (xx + yy) : 0};
}

struct TPatch {
    int left, top, right, bottom, cells;
};

// Connected areas of cells with many black-white transitions on sparse lines.
std::vector<TPatch> busyPatches(const TBitMatrix& bits) {
    const int gw = bits.width() / CELL;
    const int gh = bits.height() / CELL;
    if (gw < 1 || gh < 1) return {};
    std::vector<int> transitions(static_cast<size_t>(gw * gh), 0);
    // Word-wise: transitions along every 4th row, and differences between it and the row below.
    TBitArray row(bits.width());
    TBitArray below(bits.width());
    const size_t words = static_cast<size_t>(gw * CELL / 32);
    for (int y = 0; y + 1 < gh * CELL; y += LINE_STEP) {
        // The pair of rows moves within the step, so that edges on a grid of the step's size are seen.
        const int pair = std::min(y + (y / LINE_STEP) % LINE_STEP, gh * CELL - 2);
        bits.getRow(pair, row);
        bits.getRow(pair + 1, below);
        const std::vector<uint32_t>& a = row.bits();
        const std::vector<uint32_t>& b = below.bits();
        uint32_t carry = a[0] & 1u;
        int* cells = &transitions[static_cast<size_t>(pair / CELL) * static_cast<size_t>(gw)];
        for (size_t w = 0; w < words && w < a.size() && w < b.size(); ++w) {
            const uint32_t along = a[w] ^ (a[w] << 1 | carry);
            carry = a[w] >> 31;
            const uint32_t across = a[w] ^ b[w];
            cells[2 * w] += std::popcount(along & 0xFFFFu) + std::popcount(across & 0xFFFFu);
            cells[2 * w + 1] += std::popcount(along >> 16) + std::popcount(across >> 16);
        }
        if (gw % 2 == 1 && words < a.size() && words < b.size()) {
            // The last cell when the grid ends inside a word.
            const uint32_t along = a[words] ^ (a[words] << 1 | carry);
            cells[gw - 1] += std::popcount(along & 0xFFFFu) + std::popcount((a[words] ^ b[words]) & 0xFFFFu);
        }
    }
    std::vector<int> label(transitions.size(), -1);
    std::vector<TPatch> patches;
    std::vector<int> stack;
    for (int i = 0; i < gw * gh; ++i) {
        if (label[static_cast<size_t>(i)] >= 0 || transitions[static_cast<size_t>(i)] < BUSY_TRANSITIONS) continue;
        TPatch patch{i % gw, i / gw, i % gw, i / gw, 0};
        const int id = static_cast<int>(patches.size());
        label[static_cast<size_t>(i)] = id;
        stack.push_back(i);
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            const int cx = c % gw;
            const int cy = c / gw;
            ++patch.cells;
            patch.left = std::min(patch.left, cx);
            patch.right = std::max(patch.right, cx);
            patch.top = std::min(patch.top, cy);
            patch.bottom = std::max(patch.bottom, cy);
            const std::array<std::pair<int, int>, 4> next{{{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}}};
            for (const auto& [nx, ny] : next) {
                if (nx < 0 || ny < 0 || nx >= gw || ny >= gh) continue;
                const int n = ny * gw + nx;
                if (label[static_cast<size_t>(n)] >= 0 || transitions[static_cast<size_t>(n)] < BUSY_TRANSITIONS)
                    continue;
                label[static_cast<size_t>(n)] = id;
                stack.push_back(n);
            }
        }
        patches.push_back(patch);
    }
    // In pixels, one cell of margin around; boxes that overlap are one patch (a symbol's less busy
    // cell columns split it).
    std::vector<TPatch> boxes;
    for (const TPatch& p : patches) {
        if (p.cells < 2) continue;
        boxes.push_back({std::max(0, (p.left - 1) * CELL), std::max(0, (p.top - 1) * CELL),
                         std::min(bits.width() - 1, (p.right + 2) * CELL),
                         std::min(bits.height() - 1, (p.bottom + 2) * CELL), p.cells});
        if (boxes.size() >= MAX_BOXES) break;
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i) {
            for (size_t j = i + 1; j < boxes.size() && !merged; ++j) {
                TPatch& a = boxes[i];
                const TPatch& b = boxes[j];
                if (a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom) continue;
                a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom), a.cells + b.cells};
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
    std::vector<TPatch> result;
    for (const TPatch& px : boxes) {
        if (px.cells < MIN_CELLS) continue;
        if (px.right - px.left > MAX_PATCH_SIDE || px.bottom - px.top > MAX_PATCH_SIDE) continue;
        result.push_back(px);
    }
    // Symbols are solid: the patches that fill their box best first.
    auto fill = [](const TPatch& p) {
        const double box = static_cast<double>(p.right - p.left) * static_cast<double>(p.bottom - p.top);
        return box > 0 ? p.cells * CELL * CELL / box : 0.0;
    };
    std::sort(result.begin(), result.end(), [&](const TPatch& a, const TPatch& b) { return fill(a) > fill(b); });
    if (result.size() > MAX_PATCHES) result.resize(MAX_PATCHES);
    return result;
}

} // namespace

std::vector<TMatrixRead> TMicroPdf417Reader::read(const TBitMatrix& bits, const THints&) {
    std::vector<TMatrixRead> reads;
    TScanner scanner(bits);
    long long budget = MAX_SAMPLES;
    auto affordable = [&](const TPatch& p, double spacing) {
        const long long c = TScanner::cost(p.left, p.top, p.right, p.bottom, spacing);
        if (c > budget) return false;
        budget -= c;
        return true;
    };
    for (const TPatch& patch : busyPatches(bits)) {
        const TOrientation found = orientation(bits, patch.left, patch.top, patch.right, patch.bottom);
        const double estimate = found.degrees;
        // Sparse lines at and around the estimate find an angle that reads row patterns; dense
        // lines at and near that angle then gather the votes.
        // Large patches are probed more sparsely; one probe samples at most PROBE_SAMPLES pixels.
        const double diagonal = std::hypot(patch.right - patch.left, patch.bottom - patch.top) + 5;
        const double probeSpacing = std::max(PROBE_SPACING, diagonal * diagonal / PROBE_SAMPLES);
        if (probeSpacing > MAX_PROBE_SPACING) continue;
        std::vector<TVote> votes;
        double angle = estimate;
        int best = 0;
        THitBox box;
        // A busy area over most of the view has merged a symbol with the clutter around it, whose
        // edges spoil the mean direction: the picture's own axes are tried after it.
        std::vector<double> estimates{estimate};
        if (2 * (patch.right - patch.left) > bits.width() && 2 * (patch.bottom - patch.top) > bits.height())
            for (const double axis : {0.0, 90.0})
                if (std::abs(std::remainder(axis - estimate, 180.0)) > PROBE_STEP) estimates.push_back(axis);
        for (const double start : estimates) {
            for (const int d : {0, -PROBE_STEP, PROBE_STEP, -2 * PROBE_STEP, 2 * PROBE_STEP}) {
                if (best >= MIN_PROBE_HITS || !affordable(patch, probeSpacing)) break;
                votes.clear();
                THitBox found;
                const int raw = scanner.scan(patch.left, patch.top, patch.right, patch.bottom, start + d, probeSpacing,
                                             votes, &found);
                // Lines across the edges' mean direction that show no two row patterns stacked as a
                // symbol's rows: the patch holds no symbol, or its modules are out of range (a
                // scaled view reads it). Other angles are tried only around some evidence.
                if (d == 0 && (raw == 0 || found.stacked(1) == 0)) break;
                // Only row patterns stacked as a symbol's rows count.
                const int hits = found.stacked(MIN_STACKED) >= MIN_STACKED ? found.distinct : 0;
                if (hits > best) {
                    best = hits;
                    angle = start + d;
                    box = found;
                }
            }
        }
        // Large modules are left to the halved views, where they cost less.
        if (best < MIN_PROBE_HITS || box.empty() || box.module > MAX_DENSE_MODULE) continue;
        // The dense scan covers where the hits were, a few modules around.
        const double margin = 12 * box.module + 4;
        const TPatch near{std::max(patch.left, static_cast<int>(std::max(0.0, box.left - margin))),
                          std::max(patch.top, static_cast<int>(std::max(0.0, box.top - margin))),
                          std::min(patch.right, static_cast<int>(std::min(1e6, box.right + margin))),
                          std::min(patch.bottom, static_cast<int>(std::min(1e6, box.bottom + margin))), 0};
        if (near.right <= near.left || near.bottom <= near.top) continue;
        const double spacing = std::clamp(box.module * 0.5, 1.0, 2.0);
        long long fineBudget = std::min(MAX_FINE_SAMPLES, FDenseBudget);
        votes.clear();
        // The probe's angle first, then outwards.
        for (int i = 0; i <= 2 * FINE_ANGLES; ++i) {
            const int d = i % 2 == 1 ? -(i + 1) / 2 : i / 2;
            const long long c = TScanner::cost(near.left, near.top, near.right, near.bottom, spacing);
            if (c > fineBudget) break;
            fineBudget -= c;
            FDenseBudget -= c;
            scanner.scan(near.left, near.top, near.right, near.bottom, angle + d * FINE_STEP, spacing, votes);
        }
        if (votes.empty()) continue;
        if (auto read = decodeVotes(votes)) reads.push_back(std::move(*read));
    }
    return reads;
}

} // namespace barcode::pdf417
