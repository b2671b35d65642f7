/*
 * Turns a picture into a QR read result: it obtains the module grid, by direct extraction or by
 * detection, decodes it, corrects the points for mirroring and packs everything up, returning null
 * as soon as a step yields nothing.
 */
#include "barcode/QrCode/QRCodeReader.h"

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/QrCode/Internal/BitMatrixParser.h"
#include "barcode/QrCode/Internal/Detector.h"

namespace barcode {

std::unique_ptr<TReadResult> TQRCodeReader::decode(TBinaryBitmap& image, const THints* hints) {
    const TBitMatrix* blackMatrix = image.blackMatrix();
    if (blackMatrix == nullptr) return nullptr;

    std::optional<TDecoderResult> decoderResult;
    std::vector<TResultPoint> points;
    if (hasHint(hints, TDecodeHintType::PURE_BARCODE)) {
        // The picture is the symbol alone: no points locate it.
        std::optional<TBitMatrix> bits = qrcode::TDetector::extractPureMatrix(*blackMatrix);
        if (!bits) return nullptr;
        decoderResult = FDecoder.decode(*bits, hints);
    } else {
        std::optional<TDetectorResult> detectorResult = qrcode::TDetector(*blackMatrix).detect(hints);
        if (!detectorResult) return nullptr;
        decoderResult = FDecoder.decode(detectorResult->bits, hints);
        points = std::move(detectorResult->points);
    }
    if (!decoderResult) return nullptr;

    // The pointer form of any_cast gives null instead of throwing when the metadata is absent or
    // of another type. The correction must come before the points are moved into the result below.
    if (const auto* metaData = std::any_cast<qrcode::TQRCodeDecoderMetaData>(&decoderResult->Other))
        metaData->applyMirroredCorrection(points);

    return TReadResult::fromDecoderResult(std::move(*decoderResult), std::move(points), TBarcodeFormat::QR_CODE);
}

} // namespace barcode
