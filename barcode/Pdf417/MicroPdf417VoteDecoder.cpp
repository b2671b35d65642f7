// Decodes a MicroPDF417 symbol from the votes of the line scans: each symbol size places the votes
// in its cells, the sizes that the votes fill best are corrected and decoded in turn, and the
// corners are fitted to where the agreeing codewords were seen.
#include "barcode/Pdf417/MicroPdf417VoteDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "barcode/Pdf417/MicroPdf417Sizes.h"
#include "barcode/Pdf417/Pdf417Decoder.h"

namespace barcode::pdf417::micro {

namespace {

constexpr size_t MAX_SIZE_TRIES = 6; // sizes tried per patch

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

} // namespace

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

} // namespace barcode::pdf417::micro
