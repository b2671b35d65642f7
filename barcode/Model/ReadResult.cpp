/*
 * Builds and updates the outcome of a decode. fromDecoderResult moves text and raw bytes out of
 * the decoder's result, then records the optional details as metadata. The metadata map is created
 * by the first write, so a result without details has none.
 */
#include "barcode/Model/ReadResult.h"

#include "barcode/Common/Exceptions.h"

namespace barcode {

TReadResult::TReadResult(std::string text, std::vector<uint8_t> rawBytes, std::vector<TResultPoint> resultPoints,
                         TBarcodeFormat format, TimeStamp timeStamp)
    : FText(std::move(text)), FTimeStamp(timeStamp), FRawBytes(std::move(rawBytes)),
      FResultPoints(std::move(resultPoints)), FFormat(format) {
    // Tests the members because the parameters have already been moved from. Empty text with raw
    // bytes is accepted, and toString then reports the byte count.
    if (FText.empty() && FRawBytes.empty()) throw EArgumentError("Text and bytes are null.");
}

std::unique_ptr<TReadResult> TReadResult::fromDecoderResult(TDecoderResult&& decoded, std::vector<TResultPoint> points,
                                                            TBarcodeFormat format) {
    // Has to be copied before the text is moved into the result below. One leading GS character
    // (0x1D) is dropped, so GS followed by 10ABC gives 10ABC; later separators stay.
    std::string elementString;
    if (decoded.Gs1)
        elementString = decoded.Text.substr(!decoded.Text.empty() && decoded.Text.front() == '\x1D' ? 1 : 0);
    auto result =
        std::make_unique<TReadResult>(std::move(decoded.Text), std::move(decoded.RawBytes), std::move(points), format);
    if (decoded.ByteSegments)
        result->putMetaData(TResultMetadataType::BYTE_SEGMENTS,
                            TResultMetaData::createByteSegmentsMetadata(decoded.ByteSegments));
    if (!decoded.ECLevel.empty())
        result->putMetaData(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                            TResultMetaData::createStringMetadata(decoded.ECLevel));
    if (decoded.Gs1)
        result->putMetaData(TResultMetadataType::GS1_ELEMENT_STRING,
                            TResultMetaData::createStringMetadata(std::move(elementString)));
    if (!decoded.UnknownEcis.empty()) {
        std::string values;
        // The separator goes before every value but the first: 30 and 899 become "30 899".
        for (int value : decoded.UnknownEcis) values += (values.empty() ? "" : " ") + std::to_string(value);
        result->putMetaData(TResultMetadataType::UNKNOWN_ECIS,
                            TResultMetaData::createStringMetadata(std::move(values)));
    }
    if (decoded.structuredAppend()) {
        result->putMetaData(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
                            TResultMetaData::createIntegerMetadata(decoded.StructuredAppendSequenceNumber));
        result->putMetaData(TResultMetadataType::STRUCTURED_APPEND_PARITY,
                            TResultMetaData::createIntegerMetadata(decoded.StructuredAppendParity));
    }
    return result;
}

void TReadResult::putMetaData(TResultMetadataType key, IMetaData value) {
    // Callers may hold a null map until now, so it is created on demand. A key that is already
    // present gets the new value.
    if (!FResultMetadata) FResultMetadata = std::make_unique<TResultMetaData>();
    FResultMetadata->put(key, std::move(value));
}

void TReadResult::putAllMetaData(const TResultMetaData* metadata) {
    if (metadata == nullptr) return;
    if (!FResultMetadata) FResultMetadata = std::make_unique<TResultMetaData>();
    // A result's own map already holds every entry, so there is nothing to merge.
    if (metadata == FResultMetadata.get()) return;
    // Values are copied, and on a shared key the incoming one wins.
    for (const auto& [key, value] : metadata->entries()) FResultMetadata->put(key, value);
}

void TReadResult::addResultPoints(const std::vector<TResultPoint>& newPoints) {
    if (FResultPoints.empty())
        FResultPoints = newPoints;
    else
        FResultPoints.insert(FResultPoints.end(), newPoints.begin(), newPoints.end());
}

std::string TReadResult::toString() const {
    if (!FText.empty()) return FText;
    return "[" + std::to_string(FRawBytes.size()) + " bytes]";
}

} // namespace barcode
