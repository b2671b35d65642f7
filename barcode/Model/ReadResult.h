#pragma once
// The outcome of a successful decode.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "barcode/Model/BarcodeFormat.h"
#include "barcode/Model/DecoderResult.h"
#include "barcode/Model/ResultMetadataType.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode {

class TReadResult {
public:
    using TimeStamp = std::chrono::system_clock::time_point;

    // Raises "Text and bytes are null." when both text and raw bytes are empty.
    TReadResult(std::string text, std::vector<uint8_t> rawBytes, std::vector<TResultPoint> resultPoints,
                TBarcodeFormat format, TimeStamp timeStamp = std::chrono::system_clock::now());

    // The result of a two-dimensional symbol: the decoder's text and raw bytes, with its byte
    // segments, error-correction level and structured-append position as metadata when it has them.
    static std::unique_ptr<TReadResult> fromDecoderResult(TDecoderResult&& decoded, std::vector<TResultPoint> points,
                                                          TBarcodeFormat format);

    const std::string& text() const { return FText; }
    void setText(std::string text) { FText = std::move(text); }
    TimeStamp timeStamp() const { return FTimeStamp; }
    const std::vector<uint8_t>& rawBytes() const { return FRawBytes; }
    void setRawBytes(std::vector<uint8_t> bytes) { FRawBytes = std::move(bytes); }
    const std::vector<TResultPoint>& resultPoints() const { return FResultPoints; }
    void setResultPoints(std::vector<TResultPoint> points) { FResultPoints = std::move(points); }
    TBarcodeFormat format() const { return FFormat; }
    void setFormat(TBarcodeFormat format) { FFormat = format; }

    // Null until the first metadata write.
    const TResultMetaData* resultMetaData() const { return FResultMetadata.get(); }
    void setResultMetaData(std::unique_ptr<TResultMetaData> metadata) { FResultMetadata = std::move(metadata); }
    void putMetaData(TResultMetadataType key, IMetaData value);
    void putAllMetaData(const TResultMetaData* metadata);

    // Appends the new points after the existing ones.
    void addResultPoints(const std::vector<TResultPoint>& newPoints);

    // The text, or "[n bytes]" when the text is empty.
    std::string toString() const;

private:
    std::string FText;
    TimeStamp FTimeStamp;
    std::unique_ptr<TResultMetaData> FResultMetadata;
    std::vector<uint8_t> FRawBytes;
    std::vector<TResultPoint> FResultPoints;
    TBarcodeFormat FFormat;
};

} // namespace barcode
