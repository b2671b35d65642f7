#pragma once
// The 30 ECC 200 symbol sizes: symbol and data-region dimensions and the Reed-Solomon block structure.

#include <span>
#include <string>
#include <vector>

namespace barcode::datamatrix {

class TVersion {
public:
    // One group of equally sized blocks.
    struct TECB {
        int count;
        int dataCodewords;
    };

    // The block structure of one size; every block has the same number of error-correction codewords.
    class TECBlocks {
    public:
        TECBlocks(int ecCodewords, TECB ecBlocks) : FEcBlocksValue{ecBlocks}, FEcCodewords(ecCodewords) {}
        TECBlocks(int ecCodewords, TECB ecBlocks1, TECB ecBlocks2)
            : FEcBlocksValue{ecBlocks1, ecBlocks2}, FEcCodewords(ecCodewords) {}

        std::span<const TECB> ecBlocks() const { return FEcBlocksValue; }
        int ecCodewords() const { return FEcCodewords; }

    private:
        std::vector<TECB> FEcBlocksValue;
        int FEcCodewords;
    };

    int versionNumber() const { return FVersionNumber; }
    int symbolSizeRows() const { return FSymbolSizeRows; }
    int symbolSizeColumns() const { return FSymbolSizeColumns; }
    int dataRegionSizeRows() const { return FDataRegionSizeRows; }
    int dataRegionSizeColumns() const { return FDataRegionSizeColumns; }
    int totalCodewords() const { return FTotalCodewords; }
    const TECBlocks& ecBlocks() const { return FEcBlocks; }
    std::string toString() const { return std::to_string(FVersionNumber); }

    // The size with exactly these dimensions, or nullptr (odd or unknown dimensions).
    static const TVersion* getVersionForDimensions(int numRows, int numColumns);
    // All sizes in version order (1..30).
    static std::span<const TVersion> versions();

private:
    friend struct TVersionTable;
    TVersion(int versionNumber, int symbolSizeRows, int symbolSizeColumns, int dataRegionSizeRows,
             int dataRegionSizeColumns, TECBlocks ecBlocks);

    int FDataRegionSizeColumns;
    int FDataRegionSizeRows;
    TECBlocks FEcBlocks;
    int FSymbolSizeColumns;
    int FSymbolSizeRows;
    int FTotalCodewords;
    int FVersionNumber;
};

} // namespace barcode::datamatrix
