/*
 * Turns a module grid into codewords: the format information names the data mask, the version
 * gives the function pattern, and the modules outside that pattern are packed into bytes. The
 * parser works on the caller's grid, so readCodewords leaves it unmasked until remask is called.
 * To try the mirrored reading, call remask first, as setMirror drops the format it needs. Then
 * setMirror(true), both reads, and mirror() last: the reads swap coordinates themselves, while
 * readCodewords relies on the transposed grid and the cached results.
 */
#include "barcode/QrCode/Internal/BitMatrixParser.h"

#include <utility>

#include "barcode/QrCode/Internal/DataMask.h"

namespace barcode::qrcode {

std::optional<TBitMatrixParser> TBitMatrixParser::createBitMatrixParser(TBitMatrix& bitMatrix) {
    const int dimension = bitMatrix.height();
    // QR sides are 17 + 4 * version, so the two lowest bits are 01: 21 and 25 pass, 22 does not.
    if (dimension < 21 || (dimension & 0x03) != 1 || bitMatrix.width() != dimension) return std::nullopt;
    return TBitMatrixParser(bitMatrix);
}

// Here i is the column and j the row. Bits are appended at the low end, so the first module read
// ends up as the most significant bit.
int TBitMatrixParser::copyBit(int i, int j, int versionBits) const {
    const bool bit = FMirrored ? FBitMatrix->getBit(j, i) : FBitMatrix->getBit(i, j);
    return bit ? (versionBits << 1) | 0x1 : versionBits << 1;
}

// The returned pointer refers to the cached member and is no longer valid after setMirror. A
// failed read is not remembered and runs again on the next call.
const TFormatInformation* TBitMatrixParser::readFormatInformation() {
    if (FParsedFormatInfo) return &*FParsedFormatInfo;

    // Around the top-left finder pattern, skipping the timing pattern at 6.
    int formatInfoBits1 = 0;
    // Six modules here, three around the corner and six up column 8 make 15 bits.
    for (int i = 0; i < 6; ++i) formatInfoBits1 = copyBit(i, 8, formatInfoBits1);
    formatInfoBits1 = copyBit(7, 8, formatInfoBits1);
    formatInfoBits1 = copyBit(8, 8, formatInfoBits1);
    formatInfoBits1 = copyBit(8, 7, formatInfoBits1);
    for (int j = 5; j >= 0; --j) formatInfoBits1 = copyBit(8, j, formatInfoBits1);

    // Beside the bottom-left and top-right finder patterns.
    const int dimension = FBitMatrix->height();
    int formatInfoBits2 = 0;
    const int jMin = dimension - 7;
    // Seven modules up column 8 and eight along row 8 give the same 15 bits; for side 21 these are
    // rows 20 to 14 and columns 13 to 20.
    for (int j = dimension - 1; j >= jMin; --j) formatInfoBits2 = copyBit(8, j, formatInfoBits2);
    for (int i = dimension - 8; i < dimension; ++i) formatInfoBits2 = copyBit(i, 8, formatInfoBits2);

    FParsedFormatInfo = TFormatInformation::decodeFormatInformation(formatInfoBits1, formatInfoBits2);
    return FParsedFormatInfo ? &*FParsedFormatInfo : nullptr;
}

const TVersion* TBitMatrixParser::readVersion() {
    if (FParsedVersion != nullptr) return FParsedVersion;

    const int dimension = FBitMatrix->height();
    const int provisionalVersion = (dimension - 17) >> 2; // dimension is at least 21 here
    // Up to version 6 the side alone settles the version, and FParsedVersion stays unset. Side 45
    // gives 28 >> 2 = 7, the first that goes on to read version bits.
    if (provisionalVersion <= 6) return &TVersion::getVersionForNumber(provisionalVersion);

    // Top-right block.
    int versionBits = 0;
    const int ijMin = dimension - 11;
    for (int j = 5; j >= 0; --j)
        for (int i = dimension - 9; i >= ijMin; --i) versionBits = copyBit(i, j, versionBits);
    const TVersion* version = TVersion::decodeVersionInformation(versionBits);
    // Damaged bits can decode to some other version, so the result must also fit the actual side.
    if (version != nullptr && version->dimensionForVersion() == dimension) {
        FParsedVersion = version;
        return version;
    }

    // Bottom-left block.
    versionBits = 0;
    // This block is the transpose of the first, so the loops run over columns outside and rows
    // inside to keep the bit order.
    for (int i = 5; i >= 0; --i)
        for (int j = dimension - 9; j >= ijMin; --j) versionBits = copyBit(i, j, versionBits);
    version = TVersion::decodeVersionInformation(versionBits);
    if (version != nullptr && version->dimensionForVersion() == dimension) {
        FParsedVersion = version;
        return version;
    }
    return nullptr;
}

std::vector<uint8_t> TBitMatrixParser::readCodewords() {
    const TFormatInformation* formatInfo = readFormatInformation();
    if (formatInfo == nullptr) return {};
    const TVersion* version = readVersion();
    if (version == nullptr) return {};

    const int dimension = FBitMatrix->height();
    // The flip covers the whole grid, format and version modules included, so both must have been
    // read before this line.
    TDataMask::forReference(formatInfo->dataMask()).unmaskBitMatrix(*FBitMatrix, dimension);
    const TBitMatrix functionPattern = version->buildFunctionPattern();

    const size_t total = static_cast<size_t>(version->totalCodewords());
    std::vector<uint8_t> result(total);
    size_t resultOffset = 0;
    int currentByte = 0;
    int bitsRead = 0;
    bool readingUp = true;
    // Column pairs from the right edge leftwards, zig-zagging up and down, skipping the
    // vertical timing pattern.
    for (int j = dimension - 1; j > 0; j -= 2) {
        // Shifting by one here moves all later pairs: side 21 gives 8/7, then 5/4, 3/2 and 1/0.
        if (j == 6) j--;
        for (int count = 0; count < dimension; ++count) {
            const int i = readingUp ? dimension - 1 - count : count;
            for (int col = 0; col < 2; ++col) {
                if (functionPattern.getBit(j - col, i)) continue;
                currentByte = (currentByte << 1) | (FBitMatrix->getBit(j - col, i) ? 1 : 0);
                if (++bitsRead == 8) {
                    if (resultOffset < total) result[resultOffset] = static_cast<uint8_t>(currentByte);
                    // Counts on even when nothing is stored, so a surplus shows up in the final
                    // comparison. Fewer than eight bits left at the end are dropped.
                    ++resultOffset;
                    bitsRead = 0;
                    currentByte = 0;
                }
            }
        }
        readingUp = !readingUp;
    }
    if (resultOffset != total) return {};
    return result;
}

void TBitMatrixParser::remask() {
    // The cached format is the only sign that a mask was applied, so call this only after
    // readCodewords has unmasked the grid.
    if (!FParsedFormatInfo) return;
    TDataMask::forReference(FParsedFormatInfo->dataMask()).unmaskBitMatrix(*FBitMatrix, FBitMatrix->height());
}

void TBitMatrixParser::setMirror(bool mirror) {
    FParsedVersion = nullptr;
    FParsedFormatInfo.reset();
    FMirrored = mirror;
}

void TBitMatrixParser::mirror() {
    for (int x = 0; x < FBitMatrix->width(); ++x) {
        // Starting above the diagonal visits each pair once; a full scan would swap everything
        // back. Flipping two differing bits exchanges them.
        for (int y = x + 1; y < FBitMatrix->height(); ++y) {
            if (FBitMatrix->getBit(x, y) != FBitMatrix->getBit(y, x)) {
                FBitMatrix->flip(y, x);
                FBitMatrix->flip(x, y);
            }
        }
    }
}

void TQRCodeDecoderMetaData::applyMirroredCorrection(std::vector<TResultPoint>& points) const {
    if (!FMirrored || points.size() < 3) return;
    std::swap(points[0], points[2]);
}

} // namespace barcode::qrcode
