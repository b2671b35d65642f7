#pragma once
// The busy patches of a black-and-white view: cells of dense black-and-white texture, joined into
// patches where a symbol may be.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "barcode/Common/BitMatrix.h"

namespace barcode::matrixscan {

// Busy-patch grid cell, in pixels of the view.
constexpr int CELL = 8;

// Runs of cells with dense black-and-white texture: where a symbol may be.
struct TPatch {
    int left, top, right, bottom; // in cells, inclusive
    int cells;
    int id;
};

struct TPatches {
    std::vector<TPatch> list; // the biggest first
    std::vector<int> label;   // per cell, row by row: the id of the patch it belongs to, or -1
    int columns = 0;

    // True when the cell holding pixel (x, y) or one of its eight neighbours belongs to the patch.
    bool near(const TPatch& patch, int x, int y) const {
        const int cx = x / CELL, cy = y / CELL;
        const int rows = columns > 0 ? static_cast<int>(label.size()) / columns : 0;
        for (int ny = std::max(0, cy - 1); ny <= std::min(rows - 1, cy + 1); ++ny)
            for (int nx = std::max(0, cx - 1); nx <= std::min(columns - 1, cx + 1); ++nx)
                if (label[static_cast<size_t>(ny) * static_cast<size_t>(columns) + static_cast<size_t>(nx)] == patch.id)
                    return true;
        return false;
    }
};

// The patches of a view, symbol-sized and filling much of their box.
TPatches busyPatches(const TBitMatrix& bits);

} // namespace barcode::matrixscan
