// Samples lines across a box of a view and finds on them, read either way, the MicroPDF417 row
// address patterns and the codewords beside them: every codeword becomes a vote, and the patterns
// with two codewords of one cluster beside them are counted as hits.
#include "barcode/Pdf417/MicroPdf417Scanner.h"

#include "barcode/Pdf417/MicroPdf417Sizes.h"
#include "barcode/Pdf417/Pdf417Patterns.h"

namespace barcode::pdf417::micro {

namespace {

constexpr double MAX_MODULE = 8.0; // pixels a module; larger symbols are read in a halved view
constexpr double MIN_MODULE = 0.9;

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

} // namespace

template <typename TWhere>
int TScanner::scanRuns(const std::vector<double>& edges, const std::vector<uint8_t>& colours, std::vector<TVote>& votes,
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

int TScanner::scan(int left, int top, int right, int bottom, double degrees, double spacing, std::vector<TVote>& votes,
                   THitBox* box) {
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

} // namespace barcode::pdf417::micro
