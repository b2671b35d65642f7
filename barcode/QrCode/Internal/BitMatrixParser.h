#pragma once
// Reads a sampled QR module grid: both copies of the format and version information, the data
// mask, and the codewords in the symbol's zig-zag placement order. Also supports reading a
// mirror-image symbol by transposing the grid.

#include <cstdint>
#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/QrCode/Internal/FormatInformation.h"
#include "barcode/QrCode/Internal/Version.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::qrcode {

class TBitMatrixParser {
public:
    // Nothing when the grid is not square or its side is not a QR size (21, 25, ... modules).
    // The grid is not owned and is changed in place (unmasked, possibly transposed).
    static std::optional<TBitMatrixParser> createBitMatrixParser(TBitMatrix& bitMatrix);
    explicit TBitMatrixParser(TBitMatrix& bitMatrix) : FBitMatrix(&bitMatrix) {}

    // Both are cached after the first successful read; nullptr when unreadable.
    const TFormatInformation* readFormatInformation();
    const TVersion* readVersion();
    const TVersion* version() const { return FParsedVersion; }

    // Unmasks the grid and returns its codewords in placement order; empty on failure.
    std::vector<uint8_t> readCodewords();

    // Applies the data mask again, undoing the unmasking of readCodewords.
    void remask();
    // Forgets what was read; with `mirror` set, format and version bits are read transposed.
    void setMirror(bool mirror);
    // Transposes the grid in place.
    void mirror();

private:
    int copyBit(int i, int j, int versionBits) const;

    TBitMatrix* FBitMatrix;
    bool FMirrored = false;
    const TVersion* FParsedVersion = nullptr;
    std::optional<TFormatInformation> FParsedFormatInfo;
};

// Tells the caller that a result came from the mirrored reading.
class TQRCodeDecoderMetaData {
public:
    explicit TQRCodeDecoderMetaData(bool mirrored) : FMirrored(mirrored) {}
    bool isMirrored() const { return FMirrored; }

    // For a mirrored reading the bottom-left and top-right points trade places (an alignment
    // pattern, fourth, stays where it is).
    void applyMirroredCorrection(std::vector<TResultPoint>& points) const;

private:
    bool FMirrored;
};

} // namespace barcode::qrcode
