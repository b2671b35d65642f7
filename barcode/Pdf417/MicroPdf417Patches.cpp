// Finds the busy patches of a view (connected cells with many black-white transitions on sparse
// lines, solid ones first) and the row direction of a patch from the gradients of its edges.
#include "barcode/Pdf417/MicroPdf417Patches.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "barcode/Common/BitArray.h"

namespace barcode::pdf417::micro {

namespace {

// Busy-cell grid of the cheap first look.
constexpr int CELL = 16;
constexpr int LINE_STEP = 4;        // every 4th row and column is looked at
constexpr int BUSY_TRANSITIONS = 8; // transitions in a cell's sampled lines
constexpr int MIN_CELLS = 6;        // the smallest symbol at 1.5 px a module covers about that many
constexpr int MAX_PATCHES = 4;      // patches probed per view
constexpr size_t MAX_BOXES = 64;    // busy areas merged per view
constexpr int MAX_PATCH_SIDE = 900; // larger busy areas are not one symbol

} // namespace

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

} // namespace barcode::pdf417::micro
