/*
 * Turns a sampled symbol into its codeword bytes in two stages. The constructor finds the version
 * from the matrix size, joins the data regions into one mapping matrix and creates an equally
 * large map of modules already read. readCodewords then walks the mapping matrix diagonally,
 * collecting eight modules per codeword and marking each one in that map, which tells later steps
 * of the walk what to skip. The marks are not cleared, so a parser gives its codewords once.
 */
#include "barcode/Datamatrix/Internal/BitMatrixParser.h"

#include <array>
#include <utility>

#include "barcode/Common/Exceptions.h"

namespace barcode::datamatrix {

// An unsuitable height or an unknown size returns early with FVersion null and both matrices
// empty, so version() must be checked before mappingMatrix() is used. FVersion has to be set
// before extractDataRegion, which takes all its sizes from it.
TBitMatrixParser::TBitMatrixParser(const TBitMatrix& bitMatrix) {
    const int dimension = bitMatrix.height();
    if (dimension < 8 || dimension > 144 || (dimension & 1) != 0) return;
    FVersion = TVersion::getVersionForDimensions(dimension, bitMatrix.width());
    if (FVersion == nullptr) return;
    FMappingBitMatrix = extractDataRegion(bitMatrix);
    FReadMappingMatrix.emplace(FMappingBitMatrix->width(), FMappingBitMatrix->height());
}

TBitMatrix TBitMatrixParser::extractDataRegion(const TBitMatrix& bitMatrix) const {
    const int symbolSizeRows = FVersion->symbolSizeRows();
    const int symbolSizeColumns = FVersion->symbolSizeColumns();
    if (bitMatrix.height() != symbolSizeRows) throw EArgumentError("Dimension of bitMarix must match the version size");

    const int dataRegionSizeRows = FVersion->dataRegionSizeRows();
    const int dataRegionSizeColumns = FVersion->dataRegionSizeColumns();
    // The frames are part of the symbol size but not of the region size; integer division discards
    // them. For 32 rows and regions of 14 rows, 32 / 14 gives 2 regions.
    const int numDataRegionsRow = symbolSizeRows / dataRegionSizeRows;
    const int numDataRegionsColumn = symbolSizeColumns / dataRegionSizeColumns;

    TBitMatrix result(numDataRegionsColumn * dataRegionSizeColumns, numDataRegionsRow * dataRegionSizeRows);
    for (int regionRow = 0; regionRow < numDataRegionsRow; ++regionRow) {
        const int regionRowOffset = regionRow * dataRegionSizeRows;
        for (int regionColumn = 0; regionColumn < numDataRegionsColumn; ++regionColumn) {
            const int regionColumnOffset = regionColumn * dataRegionSizeColumns;
            // Each region sits inside a one-module frame of finder and timing patterns.
            for (int i = 0; i < dataRegionSizeRows; ++i) {
                // Each region takes up its own size plus two frame modules, and the + 1 steps over
                // the leading one. With 14-row regions, the second region starts at row 1 * 16 + 1
                // = 17 and lands at row 14 of the result.
                const int readRow = regionRow * (dataRegionSizeRows + 2) + 1 + i;
                for (int j = 0; j < dataRegionSizeColumns; ++j) {
                    const int readColumn = regionColumn * (dataRegionSizeColumns + 2) + 1 + j;
                    if (bitMatrix.getBit(readColumn, readRow))
                        result.setBit(regionColumnOffset + j, regionRowOffset + i, true);
                }
            }
        }
    }
    return result;
}

// Reads one module of the mapping matrix and marks it as read. Positions may be negative, since
// codeword shapes overlap the edges.
bool TBitMatrixParser::readModuleBit(int row, int column, int numRows, int numColumns) {
    // Modules beyond the top or left edge wrap around to the opposite side.
    if (row < 0) {
        // Wrapping also shifts the other coordinate, by an amount that depends on the size: 8 rows
        // give 4 - (12 & 7) = 0, 10 rows give 4 - (14 & 7) = -2. That shift can make the column
        // negative, so the row must be handled before the column.
        row += numRows;
        column += 4 - ((numRows + 4) & 7);
    }
    if (column < 0) {
        column += numColumns;
        row += 4 - ((numColumns + 4) & 7);
    }
    // A position still outside after wrapping reads as a light module and is not marked.
    if (row < 0 || row >= numRows || column < 0 || column >= numColumns) return false;
    FReadMappingMatrix->setBit(column, row, true);
    return FMappingBitMatrix->getBit(column, row);
}

int TBitMatrixParser::readCodeword(const TModulePositions& positions, int numRows, int numColumns) {
    int value = 0;
    // Shifting left before each new bit puts the first position in bit 7 and the last in bit 0.
    for (const auto& [r, c] : positions) value = (value << 1) | (readModuleBit(r, c, numRows, numColumns) ? 1 : 0);
    return value;
}

// Reads the regular codeword shape, a 3 x 3 square without its top right module. (row, column) is
// its bottom right module and gives the least significant bit; the walk tests that module alone to
// decide whether the codeword is still unread.
int TBitMatrixParser::readUtahCodeword(int row, int column, int numRows, int numColumns) {
    const TModulePositions positions = {{{row - 2, column - 2},
                                         {row - 2, column - 1},
                                         {row - 1, column - 2},
                                         {row - 1, column - 1},
                                         {row - 1, column},
                                         {row, column - 2},
                                         {row, column - 1},
                                         {row, column}}};
    return readCodeword(positions, numRows, numColumns);
}

// The four corner shapes are split between opposite corners of the matrix. This one takes three
// modules along the bottom row at the left and five around the top right corner.
int TBitMatrixParser::readCornerCodeword1(int numRows, int numColumns) {
    const int R = numRows, C = numColumns;
    const TModulePositions positions = {
        {{R - 1, 0}, {R - 1, 1}, {R - 1, 2}, {0, C - 2}, {0, C - 1}, {1, C - 1}, {2, C - 1}, {3, C - 1}}};
    return readCodeword(positions, R, C);
}

// Three modules go up the left edge from the bottom, four lie along the top row at the right, and
// one is below the last of them.
int TBitMatrixParser::readCornerCodeword2(int numRows, int numColumns) {
    const int R = numRows, C = numColumns;
    const TModulePositions positions = {
        {{R - 3, 0}, {R - 2, 0}, {R - 1, 0}, {0, C - 4}, {0, C - 3}, {0, C - 2}, {0, C - 1}, {1, C - 1}}};
    return readCodeword(positions, R, C);
}

// One module comes from each bottom corner, and the other six form a block of two rows by three
// columns at the top right.
int TBitMatrixParser::readCornerCodeword3(int numRows, int numColumns) {
    const int R = numRows, C = numColumns;
    const TModulePositions positions = {
        {{R - 1, 0}, {R - 1, C - 1}, {0, C - 3}, {0, C - 2}, {0, C - 1}, {1, C - 3}, {1, C - 2}, {1, C - 1}}};
    return readCodeword(positions, R, C);
}

// The left edge part equals that of corner 2, but the top right part runs down the last column
// instead of along the top row.
int TBitMatrixParser::readCornerCodeword4(int numRows, int numColumns) {
    const int R = numRows, C = numColumns;
    const TModulePositions positions = {
        {{R - 3, 0}, {R - 2, 0}, {R - 1, 0}, {0, C - 2}, {0, C - 1}, {1, C - 1}, {2, C - 1}, {3, C - 1}}};
    return readCodeword(positions, R, C);
}

// Walks the placement from (4, 0) in alternating diagonals until both row and column are past the
// matrix. An 8 x 8 mapping matrix gives (4,0), (2,2), (0,4), then (1,7), (3,5), (5,3), (7,1), then
// (6,6): eight codewords for 64 modules.
std::optional<std::vector<uint8_t>> TBitMatrixParser::readCodewords() {
    if (FVersion == nullptr) return std::nullopt;
    const int numRows = FMappingBitMatrix->height();
    const int numColumns = FMappingBitMatrix->width();
    const size_t total = static_cast<size_t>(FVersion->totalCodewords());
    std::vector<uint8_t> result;
    result.reserve(total);
    // A placement that runs past the expected count is wrong already; stop it there.
    auto store = [&](int codeword) {
        // One codeword beyond the total is still kept, so that the final size comparison notices
        // the excess.
        if (result.size() <= total) result.push_back(static_cast<uint8_t>(codeword));
    };

    int row = 4, column = 0;
    bool corner1Read = false, corner2Read = false, corner3Read = false, corner4Read = false;
    while (row < numRows || column < numColumns) {
        // Corner cases are tested only at the start of an upward sweep. Each reads its codeword,
        // steps two up and two right as a sweep would, and sets a flag so that it happens once.
        if (row == numRows && column == 0 && !corner1Read) {
            store(readCornerCodeword1(numRows, numColumns));
            row -= 2;
            column += 2;
            corner1Read = true;
        } else if (row == numRows - 2 && column == 0 && (numColumns & 3) != 0 && !corner2Read) {
            store(readCornerCodeword2(numRows, numColumns));
            row -= 2;
            column += 2;
            corner2Read = true;
        } else if (row == numRows + 4 && column == 2 && (numColumns & 7) == 0 && !corner3Read) {
            store(readCornerCodeword3(numRows, numColumns));
            row -= 2;
            column += 2;
            corner3Read = true;
        } else if (row == numRows - 2 && column == 0 && (numColumns & 7) == 4 && !corner4Read) {
            // Corners 2 and 4 share the same row and column and differ by width: for even widths,
            // corner 2 needs a remainder of 2 modulo 4, corner 4 a remainder of 4 modulo 8. A
            // multiple of 8 takes neither and sweeps normally.
            store(readCornerCodeword4(numRows, numColumns));
            row -= 2;
            column += 2;
            corner4Read = true;
        } else {
            // Sweep up and to the right ...
            while (row >= 0 && column < numColumns) {
                // The sweep also passes through positions outside the matrix, which are skipped,
                // as are modules that an earlier codeword has already used.
                if (row < numRows && column >= 0 && !FReadMappingMatrix->getBit(column, row))
                    store(readUtahCodeword(row, column, numRows, numColumns));
                row -= 2;
                column += 2;
            }
            // Moves to the start of the next diagonal. In the 8 x 8 case the upward sweep ends at
            // (-2, 6), so the downward one starts at (-1, 9) and first reads at (1, 7).
            row += 1;
            column += 3;
            // ... then down and to the left.
            while (row < numRows && column >= 0) {
                if (row >= 0 && column < numColumns && !FReadMappingMatrix->getBit(column, row))
                    store(readUtahCodeword(row, column, numRows, numColumns));
                row += 2;
                column -= 2;
            }
            row += 3;
            column += 1;
        }
    }
    // Too few or too many codewords mean that the placement does not fit the version, so no
    // partial result is returned.
    if (result.size() != total) return std::nullopt;
    return result;
}

} // namespace barcode::datamatrix
