// The busy-patch search: each cell's texture counted a byte at a time, busy cells joined into
// patches.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "barcode/MatrixScan/Patches.h"

namespace barcode::matrixscan {

TPatches busyPatches(const TBitMatrix& bits) {
    const int columns = bits.width() / CELL, rows = bits.height() / CELL;
    TPatches result;
    std::vector<TPatch>& patches = result.list;
    if (columns < 2 || rows < 2) return result;
    result.columns = columns;
    result.label.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), -1);
    std::vector<int> members;
    std::vector<uint8_t> busy(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    // Each cell's row of CELL (8) pixels is one byte of its row's bits: its dark pixels, the colour
    // changes within it and those from the row above are counted a byte at a time.
    static_assert(CELL == 8, "a cell row is one byte");
    const std::vector<uint32_t>& words = bits.bits();
    const size_t rowSize = static_cast<size_t>(bits.rowSize());
    const auto cellByte = [&](int x, int y) {
        return (words[static_cast<size_t>(y) * rowSize + static_cast<size_t>(x >> 5)] >> (x & 31)) & 0xffu;
    };
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < columns; ++cx) {
            int horizontal = 0, vertical = 0, black = 0;
            const int x = cx * CELL;
            uint32_t above = 0;
            for (int i = 0; i < CELL; ++i) {
                const uint32_t row = cellByte(x, cy * CELL + i);
                black += std::popcount(row);
                horizontal += std::popcount((row ^ (row << 1)) & 0xfeu);
                if (i > 0) vertical += std::popcount(row ^ above);
                above = row;
            }
            // Both directions change colour, and neither colour fills the cell.
            const bool textured =
                horizontal >= 3 && vertical >= 3 && black >= CELL * CELL / 8 && black <= CELL * CELL * 7 / 8;
            busy[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)] = textured ? 1 : 0;
        }
    // Connected groups of busy cells.
    std::vector<int> stack;
    for (int start = 0; start < columns * rows; ++start) {
        if (busy[static_cast<size_t>(start)] != 1) continue;
        TPatch patch{columns, rows, -1, -1, 0, static_cast<int>(patches.size())};
        members.clear();
        stack.push_back(start);
        busy[static_cast<size_t>(start)] = 2;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int cx = cell % columns, cy = cell / columns;
            members.push_back(cell);
            patch.left = std::min(patch.left, cx);
            patch.right = std::max(patch.right, cx);
            patch.top = std::min(patch.top, cy);
            patch.bottom = std::max(patch.bottom, cy);
            ++patch.cells;
            constexpr std::array<std::array<int, 2>, 4> STEPS = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
            for (const auto& step : STEPS) {
                const int nx = cx + step[0], ny = cy + step[1];
                if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
                const size_t next = static_cast<size_t>(ny) * static_cast<size_t>(columns) + static_cast<size_t>(nx);
                if (busy[next] != 1) continue;
                busy[next] = 2;
                stack.push_back(ny * columns + nx);
            }
        }
        // A symbol covers a few cells and fills much of its box.
        const int w = patch.right - patch.left + 1, h = patch.bottom - patch.top + 1;
        if (patch.cells >= 4 && w <= 4 * h && h <= 4 * w && patch.cells * 4 >= w * h) {
            for (int cell : members) result.label[static_cast<size_t>(cell)] = patch.id;
            patches.push_back(patch);
        }
    }
    // The biggest first.
    std::stable_sort(patches.begin(), patches.end(),
                     [](const TPatch& a, const TPatch& b) { return a.cells > b.cells; });
    return result;
}

} // namespace barcode::matrixscan
