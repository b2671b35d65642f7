// Cutting a window out of a black-and-white view, a cell row (one byte of bits) at a time where
// the window starts on a cell.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "barcode/MatrixScan/Windows.h"

namespace barcode::matrixscan {

TBitMatrix window(const TBitMatrix& bits, int left, int top, int width, int height, int pad, const TPatches* patches,
                  const TPatch* only) {
    TBitMatrix out(width + 2 * pad, height + 2 * pad);
    // Which cells the window covers lie near the patch, worked out once per cell.
    const int firstColumn = left / CELL, firstRow = top / CELL;
    const int columns = (left + width - 1) / CELL - firstColumn + 1, rows = (top + height - 1) / CELL - firstRow + 1;
    std::vector<uint8_t> nearPatch(static_cast<size_t>(columns) * static_cast<size_t>(rows), 1);
    if (only != nullptr)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                nearPatch[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] =
                    patches->near(*only, (firstColumn + c) * CELL, (firstRow + r) * CELL) ? 1 : 0;
    // Windows start on a cell (CELL = 8 pixels, a byte of a row's bits): each cell row of the
    // window is copied as one byte.
    static_assert(CELL == 8, "a cell row is one byte");
    const bool cellAligned =
        left % CELL == 0 && left >= 0 && top >= 0 && left + width <= bits.width() && top + height <= bits.height();
    const std::vector<uint32_t>& words = bits.bits();
    const size_t rowSize = static_cast<size_t>(bits.rowSize());
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>((top + y) / CELL - firstRow) * static_cast<size_t>(columns);
        if (!cellAligned) {
            for (int x = 0; x < width; ++x)
                if (nearPatch[row + static_cast<size_t>((left + x) / CELL - firstColumn)] != 0 &&
                    bits.getBit(left + x, top + y))
                    out.setBit(x + pad, y + pad, true);
            continue;
        }
        const size_t source = static_cast<size_t>(top + y) * rowSize;
        for (int x = 0; x < width; x += CELL) {
            if (nearPatch[row + static_cast<size_t>(x / CELL)] == 0) continue;
            const int sx = left + x;
            uint32_t eight = (words[source + static_cast<size_t>(sx >> 5)] >> (sx & 31)) & 0xffu;
            if (width - x < CELL) eight &= (1u << (width - x)) - 1u; // the window's last, partial cell
            if (eight != 0) out.setEight(x + pad, y + pad, eight);
        }
    }
    return out;
}

} // namespace barcode::matrixscan
