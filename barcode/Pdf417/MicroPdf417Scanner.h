#pragma once
// Lines across a box of a view at one angle, searched both ways for MicroPDF417 row address
// patterns with codewords beside them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Pdf417/MicroPdf417Vote.h"

namespace barcode::pdf417::micro {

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
             THitBox* box = nullptr);

private:
    template <typename TWhere>
    int scanRuns(const std::vector<double>& edges, const std::vector<uint8_t>& colours, std::vector<TVote>& votes,
                 TWhere at, THitBox* box, int direction, double across);

    const TBitMatrix& FBits;
};

} // namespace barcode::pdf417::micro
