#include "barcode/QrCode/QRCodeReader.h"

#include "barcode/BinaryBitmap.h"
#include "barcode/QrCode/Internal/BitMatrixParser.h"
#include "barcode/QrCode/Internal/Detector.h"

namespace barcode {

std::unique_ptr<TReadResult> TQRCodeReader::decode(TBinaryBitmap& image, const THints* hints) {
    const TBitMatrix* blackMatrix = image.BlackMatrix();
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

    if (const auto* metaData = std::any_cast<qrcode::TQRCodeDecoderMetaData>(&decoderResult->Other))
        metaData->applyMirroredCorrection(points);

    auto result = std::make_unique<TReadResult>(std::move(decoderResult->Text), std::move(decoderResult->RawBytes),
                                                std::move(points), TBarcodeFormat::QR_CODE);
    if (decoderResult->ByteSegments)
        result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                            TResultMetaData::CreateByteSegmentsMetadata(decoderResult->ByteSegments));
    if (!decoderResult->ECLevel.empty())
        result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                            TResultMetaData::CreateStringMetadata(decoderResult->ECLevel));
    if (decoderResult->StructuredAppend()) {
        result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
                            TResultMetaData::CreateIntegerMetadata(decoderResult->StructuredAppendSequenceNumber));
        result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_PARITY,
                            TResultMetaData::CreateIntegerMetadata(decoderResult->StructuredAppendParity));
    }
    return result;
}

} // namespace barcode
