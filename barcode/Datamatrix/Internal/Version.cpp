/*
 * Holds a fixed table of symbol sizes and finds entries by their dimensions. The table is built on
 * the first call of versions(), and getVersionForDimensions() scans it through that same call, so
 * neither has to run first. TVersionTable is a friend because the constructor is private. Callers
 * get a view of, or a pointer into, this one shared table and must not free it.
 */
#include "barcode/Datamatrix/Internal/Version.h"

namespace barcode::datamatrix {

TVersion::TVersion(int versionNumber, int symbolSizeRows, int symbolSizeColumns, int dataRegionSizeRows,
                   int dataRegionSizeColumns, TECBlocks ecBlocks)
    : FDataRegionSizeColumns(dataRegionSizeColumns), FDataRegionSizeRows(dataRegionSizeRows),
      FEcBlocks(std::move(ecBlocks)), FSymbolSizeColumns(symbolSizeColumns), FSymbolSizeRows(symbolSizeRows),
      FTotalCodewords(0), FVersionNumber(versionNumber) {
    // Reads the member because the parameter has been moved from. The total covers data and
    // error-correction codewords of all blocks: version 24 gives 8 * (156 + 62) + 2 * (155 + 62) =
    // 2178.
    for (const TECB& group : FEcBlocks.ecBlocks())
        FTotalCodewords += group.count * (group.dataCodewords + FEcBlocks.ecCodewords());
}

// Built once, read-only afterwards.
struct TVersionTable {
    static const std::vector<TVersion>& get() {
        // A local static is initialised once even if threads race here, and the vector never grows
        // afterwards, so pointers to its elements stay valid.
        static const std::vector<TVersion> table = build();
        return table;
    }

    static std::vector<TVersion> build() {
        using B = TVersion::TECBlocks;
        using G = TVersion::TECB;
        std::vector<TVersion> v;
        v.reserve(30);
        // version, symbol rows x columns, data region rows x columns, EC per block, groups
        v.push_back(TVersion(1, 10, 10, 8, 8, B(5, G{1, 3})));
        v.push_back(TVersion(2, 12, 12, 10, 10, B(7, G{1, 5})));
        v.push_back(TVersion(3, 14, 14, 12, 12, B(10, G{1, 8})));
        v.push_back(TVersion(4, 16, 16, 14, 14, B(12, G{1, 12})));
        v.push_back(TVersion(5, 18, 18, 16, 16, B(14, G{1, 18})));
        v.push_back(TVersion(6, 20, 20, 18, 18, B(18, G{1, 22})));
        v.push_back(TVersion(7, 22, 22, 20, 20, B(20, G{1, 30})));
        v.push_back(TVersion(8, 24, 24, 22, 22, B(24, G{1, 36})));
        v.push_back(TVersion(9, 26, 26, 24, 24, B(28, G{1, 44})));
        // From here on a symbol may hold several data regions, each with a one-module border on
        // every side: 32 = 2 * (14 + 2).
        v.push_back(TVersion(10, 32, 32, 14, 14, B(36, G{1, 62})));
        v.push_back(TVersion(11, 36, 36, 16, 16, B(42, G{1, 86})));
        v.push_back(TVersion(12, 40, 40, 18, 18, B(48, G{1, 114})));
        v.push_back(TVersion(13, 44, 44, 20, 20, B(56, G{1, 144})));
        v.push_back(TVersion(14, 48, 48, 22, 22, B(68, G{1, 174})));
        v.push_back(TVersion(15, 52, 52, 24, 24, B(42, G{2, 102})));
        v.push_back(TVersion(16, 64, 64, 14, 14, B(56, G{2, 140})));
        v.push_back(TVersion(17, 72, 72, 16, 16, B(36, G{4, 92})));
        v.push_back(TVersion(18, 80, 80, 18, 18, B(48, G{4, 114})));
        v.push_back(TVersion(19, 88, 88, 20, 20, B(56, G{4, 144})));
        v.push_back(TVersion(20, 96, 96, 22, 22, B(68, G{4, 174})));
        v.push_back(TVersion(21, 104, 104, 24, 24, B(56, G{6, 136})));
        v.push_back(TVersion(22, 120, 120, 18, 18, B(68, G{6, 175})));
        v.push_back(TVersion(23, 132, 132, 20, 20, B(62, G{8, 163})));
        v.push_back(TVersion(24, 144, 144, 22, 22, B(62, G{8, 156}, G{2, 155})));
        // Rectangular sizes, where swapping rows and columns matters: 8 x 32 holds two 6 x 14
        // regions side by side.
        v.push_back(TVersion(25, 8, 18, 6, 16, B(7, G{1, 5})));
        v.push_back(TVersion(26, 8, 32, 6, 14, B(11, G{1, 10})));
        v.push_back(TVersion(27, 12, 26, 10, 24, B(14, G{1, 16})));
        v.push_back(TVersion(28, 12, 36, 10, 16, B(18, G{1, 22})));
        v.push_back(TVersion(29, 16, 36, 14, 16, B(24, G{1, 32})));
        v.push_back(TVersion(30, 16, 48, 14, 22, B(28, G{1, 49})));
        return v;
    }
};

std::span<const TVersion> TVersion::versions() { return TVersionTable::get(); }

const TVersion* TVersion::getVersionForDimensions(int numRows, int numColumns) {
    if ((numRows & 1) != 0 || (numColumns & 1) != 0) return nullptr;
    // Iterates by reference so that the returned pointer addresses the table entry, not a loop
    // copy.
    for (const TVersion& version : versions()) {
        if (version.FSymbolSizeRows == numRows && version.FSymbolSizeColumns == numColumns) return &version;
    }
    return nullptr;
}

} // namespace barcode::datamatrix
