/*
 * Supplies QR tests with module matrices, read from a text file or turned over along the diagonal.
 */
#pragma once
// Module grids of QR symbols stored as text: one line per row, "X" dark, "." light.

#include <fstream>
#include <stdexcept>
#include <vector>
#include <string>

#include "barcode/Common/BitMatrix.h"

namespace qrtest {

// Empty lines are skipped, and the first remaining row sets the width.
inline barcode::TBitMatrix loadGrid(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/qr/" + name);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(in, line))
        if (!line.empty()) rows.push_back(line);
    // Opening a missing file does not throw; it only leaves no rows, which is caught here.
    if (rows.empty()) throw std::runtime_error("missing grid " + name);
    barcode::TBitMatrix bits(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == 'X') bits.setBit(static_cast<int>(x), static_cast<int>(y), true);
    return bits;
}

// Module (x, y) moves to (y, x), so (3, 1) lands on (1, 3) and width and height change places.
inline barcode::TBitMatrix transposed(const barcode::TBitMatrix& bits) {
    barcode::TBitMatrix result(bits.height(), bits.width());
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.getBit(x, y)) result.setBit(y, x, true);
    return result;
}

} // namespace qrtest
