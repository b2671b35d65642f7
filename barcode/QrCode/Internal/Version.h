#pragma once
// The 40 QR symbol versions: sizes, alignment-pattern positions, error-correction block structure,
// and the 18-bit version information decoded with tolerance for up to three wrong bits.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/QrCode/Internal/ErrorCorrectionLevel.h"

namespace barcode::qrcode {

class TVersion {
public:
    // A run of `count` blocks with `dataCodewords` data codewords each.
    struct TECB {
        int count;
        int dataCodewords;
    };

    // The block structure of one version at one level.
    class TECBlocks {
    public:
        TECBlocks(int ecCodewordsPerBlock, std::vector<TECB> ecBlocks)
            : ecBlocks(std::move(ecBlocks)), ecCodewordsPerBlock(ecCodewordsPerBlock) {}

        int ECCodewordsPerBlock() const { return ecCodewordsPerBlock; }
        int NumBlocks() const;
        int TotalECCodewords() const { return ecCodewordsPerBlock * NumBlocks(); }
        std::span<const TECB> getECBlocks() const { return ecBlocks; }

    private:
        std::vector<TECB> ecBlocks; // one or two runs
        int ecCodewordsPerBlock;
    };

    // The shared version; raises EArgumentError "version number needs to be between 1 and 40".
    static const TVersion& getVersionForNumber(int versionNumber);
    // The version of a symbol `dimension` modules wide, or nullptr when no version has that size.
    static const TVersion* getProvisionalVersionForDimension(int dimension);
    // The version whose 18-bit information is within three bits of `versionBits`, or nullptr.
    static const TVersion* decodeVersionInformation(int versionBits);

    int VersionNumber() const { return FversionNumber; }
    // Row/column coordinates of the alignment-pattern centres; empty for version 1.
    std::span<const int> AlignmentPatternCenters() const { return FalignmentPatternCenters; }
    int TotalCodewords() const { return FTotalCodewords; }
    int DimensionForVersion() const { return 17 + 4 * FversionNumber; }
    const TECBlocks& getECBlocksForLevel(const TErrorCorrectionLevel& ecLevel) const;

    // A DimensionForVersion-square matrix with every module that carries no data set.
    TBitMatrix buildFunctionPattern() const;

    std::string ToString() const { return std::to_string(FversionNumber); }

    TVersion(int versionNumber, std::vector<int> alignmentPatternCenters, std::array<TECBlocks, 4> ecBlocks);

private:
    std::vector<int> FalignmentPatternCenters;
    std::array<TECBlocks, 4> FecBlocks; // in level order L, M, Q, H
    int FTotalCodewords;
    int FversionNumber;
};

} // namespace barcode::qrcode
