#pragma once
// Reads the codewords of a sampled Data Matrix symbol: strips the finder, timing and alignment
// patterns and follows the ECC 200 module placement.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Datamatrix/Internal/Version.h"

namespace barcode::datamatrix {

class TBitMatrixParser {
public:
    // Looks up the size of `bitMatrix`; version() is nullptr when the matrix has no valid size.
    explicit TBitMatrixParser(const TBitMatrix& bitMatrix);

    const TVersion* version() const { return FVersion; }
    // The data modules alone: every data region joined, the frame around each one removed.
    const TBitMatrix& mappingMatrix() const { return *FMappingBitMatrix; }

    // The data regions of `bitMatrix` joined into one matrix; raises when its height is not the version's.
    TBitMatrix extractDataRegion(const TBitMatrix& bitMatrix) const;

    // totalCodewords bytes in placement order, or nothing when the placement yields another count.
    std::optional<std::vector<uint8_t>> readCodewords();

private:
    // Eight module positions (row, column), the first giving the most significant bit.
    using TModulePositions = std::array<std::pair<int, int>, 8>;

    bool readModuleBit(int row, int column, int numRows, int numColumns);
    int readCodeword(const TModulePositions& positions, int numRows, int numColumns);
    int readUtahCodeword(int row, int column, int numRows, int numColumns);
    int readCornerCodeword1(int numRows, int numColumns);
    int readCornerCodeword2(int numRows, int numColumns);
    int readCornerCodeword3(int numRows, int numColumns);
    int readCornerCodeword4(int numRows, int numColumns);

    std::optional<TBitMatrix> FMappingBitMatrix;
    std::optional<TBitMatrix> FReadMappingMatrix;
    const TVersion* FVersion = nullptr;
};

} // namespace barcode::datamatrix
