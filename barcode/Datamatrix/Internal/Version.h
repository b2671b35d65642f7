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
        TECBlocks(int ecCodewords, TECB ecBlocks) : _ecBlocksValue{ecBlocks}, _ecCodewords(ecCodewords) {}
        TECBlocks(int ecCodewords, TECB ecBlocks1, TECB ecBlocks2)
            : _ecBlocksValue{ecBlocks1, ecBlocks2}, _ecCodewords(ecCodewords) {}

        std::span<const TECB> ecBlocks() const { return _ecBlocksValue; }
        int ECCodewords() const { return _ecCodewords; }

    private:
        std::vector<TECB> _ecBlocksValue;
        int _ecCodewords;
    };

    int versionNumber() const { return FversionNumber; }
    int symbolSizeRows() const { return FsymbolSizeRows; }
    int symbolSizeColumns() const { return FsymbolSizeColumns; }
    int dataRegionSizeRows() const { return FdataRegionSizeRows; }
    int dataRegionSizeColumns() const { return FdataRegionSizeColumns; }
    int totalCodewords() const { return FtotalCodewords; }
    const TECBlocks& ecBlocks() const { return FecBlocks; }
    std::string ToString() const { return std::to_string(FversionNumber); }

    // The size with exactly these dimensions, or nullptr (odd or unknown dimensions).
    static const TVersion* getVersionForDimensions(int numRows, int numColumns);
    // All sizes in version order (1..30).
    static std::span<const TVersion> versions();

private:
    friend struct TVersionTable;
    TVersion(int versionNumber, int symbolSizeRows, int symbolSizeColumns, int dataRegionSizeRows,
             int dataRegionSizeColumns, TECBlocks ecBlocks);

    int FdataRegionSizeColumns;
    int FdataRegionSizeRows;
    TECBlocks FecBlocks;
    int FsymbolSizeColumns;
    int FsymbolSizeRows;
    int FtotalCodewords;
    int FversionNumber;
};

} // namespace barcode::datamatrix
