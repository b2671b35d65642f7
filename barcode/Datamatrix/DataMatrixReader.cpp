/*
 * Turns a picture into a Data Matrix reading: black matrix first, then a grid with one bit per
 * module, then the decoder. The grid comes either from the detector, which also supplies result
 * points, or from direct sampling of a clean upright symbol, which leaves the points empty. Each
 * stage may yield nothing, and decode then returns null at once.
 */
#include "barcode/Datamatrix/DataMatrixReader.h"

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Datamatrix/Internal/Detector.h"

namespace barcode {

std::unique_ptr<TReadResult> TDataMatrixReader::decode(TBinaryBitmap& image, const THints* hints) {
    const TBitMatrix* blackMatrix = image.blackMatrix();
    if (blackMatrix == nullptr) return nullptr;

    // The optional must outlive both decode calls, because `full` points into it. A null `full`
    // selects the one-pass reading.
    const std::optional<datamatrix::TFullReading> fullReading = datamatrix::fullReadingFor(hints);
    const datamatrix::TFullReading* full = fullReading ? &*fullReading : nullptr;
    std::optional<TDecoderResult> decoderResult;
    std::vector<TResultPoint> points;
    if (hasHint(hints, TDecodeHintType::PURE_BARCODE)) {
        const std::optional<TBitMatrix> bits = extractPureSymbol(*blackMatrix);
        if (!bits) return nullptr;
        decoderResult = FDecoder.decode(*bits, full);
    } else {
        std::optional<TDetectorResult> detectorResult = datamatrix::TDataMatrixDetector(*blackMatrix).detect();
        if (!detectorResult) return nullptr;
        decoderResult = FDecoder.decode(detectorResult->bits, full);
        // The points are moved out here because detectorResult ends with this block.
        points = std::move(detectorResult->points);
    }
    if (!decoderResult) return nullptr;

    return TReadResult::fromDecoderResult(std::move(*decoderResult), std::move(points), TBarcodeFormat::DATA_MATRIX);
}

// Measures one module, divides the black bounding box by it and samples one pixel per module. With
// left 10, right 109 and a module of 10 pixels, the width is 100 / 10 = 10 modules, sampled at x =
// 15, 25, ... 105.
std::optional<TBitMatrix> TDataMatrixReader::extractPureSymbol(const TBitMatrix& image) {
    const std::vector<int> leftTopBlack = image.getTopLeftOnBit();
    const std::vector<int> rightBottomBlack = image.getBottomRightOnBit();
    if (leftTopBlack.size() < 2 || rightBottomBlack.size() < 2) return std::nullopt;

    const std::optional<int> moduleSize = pureSymbolModuleSize(leftTopBlack[0], leftTopBlack[1], image);
    if (!moduleSize) return std::nullopt;

    int top = leftTopBlack[1];
    const int bottom = rightBottomBlack[1];
    int left = leftTopBlack[0];
    const int right = rightBottomBlack[0];
    // Both edges are inclusive, hence the + 1. The division drops a partial module, which keeps
    // every sample inside the box.
    const int matrixWidth = (right - left + 1) / *moduleSize;
    const int matrixHeight = (bottom - top + 1) / *moduleSize;
    if (matrixWidth <= 0 || matrixHeight <= 0) return std::nullopt;

    // Sample the middle of each module.
    const int nudge = *moduleSize / 2;
    top += nudge;
    left += nudge;
    TBitMatrix bits(matrixWidth, matrixHeight);
    for (int y = 0; y < matrixHeight; ++y) {
        const int iOffset = top + y * *moduleSize;
        for (int x = 0; x < matrixWidth; ++x) {
            if (image.getBit(left + x * *moduleSize, iOffset)) bits.setBit(x, y, true);
        }
    }
    return bits;
}

// The module size is the length of the black run that starts at the given pixel, as the top edge
// of an upright symbol begins with a single dark module.
std::optional<int> TDataMatrixReader::pureSymbolModuleSize(int leftTopBlackX, int leftTopBlackY,
                                                           const TBitMatrix& image) {
    const int width = image.width();
    int x = leftTopBlackX;
    while (x < width && image.getBit(x, leftTopBlackY)) ++x;
    // A run that reaches the picture's edge has no white pixel to end it, so its length proves
    // nothing.
    if (x == width) return std::nullopt;
    const int moduleSize = x - leftTopBlackX;
    // A white starting pixel gives zero, which would be a divisor in the caller.
    if (moduleSize == 0) return std::nullopt;
    return moduleSize;
}

} // namespace barcode
