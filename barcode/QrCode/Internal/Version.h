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
            : FEcBlocks(std::move(ecBlocks)), FEcCodewordsPerBlock(ecCodewordsPerBlock) {}

        int ecCodewordsPerBlock() const { return FEcCodewordsPerBlock; }
        int numBlocks() const;
        int totalEcCodewords() const { return FEcCodewordsPerBlock * numBlocks(); }
        std::span<const TECB> getECBlocks() const { return FEcBlocks; }

    private:
        std::vector<TECB> FEcBlocks; // one or two runs
        int FEcCodewordsPerBlock;
    };

    // The shared version; raises EArgumentError "version number needs to be between 1 and 40".
    static const TVersion& getVersionForNumber(int versionNumber);
    // The version of a symbol `dimension` modules wide, or nullptr when no version has that size.
    static const TVersion* getProvisionalVersionForDimension(int dimension);
    // The version whose 18-bit information is within three bits of `versionBits`, or nullptr.
    static const TVersion* decodeVersionInformation(int versionBits);

    int versionNumber() const { return FVersionNumber; }
    // Row/column coordinates of the alignment-pattern centres; empty for version 1.
    std::span<const int> alignmentPatternCenters() const { return FAlignmentPatternCenters; }
    int totalCodewords() const { return FTotalCodewords; }
    int dimensionForVersion() const { return 17 + 4 * FVersionNumber; }
    const TECBlocks& getECBlocksForLevel(const TErrorCorrectionLevel& ecLevel) const;

    // A DimensionForVersion-square matrix with every module that carries no data set.
    TBitMatrix buildFunctionPattern() const;

    std::string toString() const { return std::to_string(FVersionNumber); }

    TVersion(int versionNumber, std::vector<int> alignmentPatternCenters, std::array<TECBlocks, 4> ecBlocks);

private:
    std::vector<int> FAlignmentPatternCenters;
    std::array<TECBlocks, 4> FEcBlocks; // in level order L, M, Q, H
    int FTotalCodewords;
    int FVersionNumber;
};

} // namespace barcode::qrcode
