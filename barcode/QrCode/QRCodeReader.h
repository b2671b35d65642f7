#pragma once
// The reader of QR Code symbols: locates the symbol (or takes the whole picture as the symbol
// with PURE_BARCODE), decodes its module grid and reports text, points and metadata.

#include <memory>
#include <vector>

#include "barcode/QrCode/Internal/Decoder.h"
#include "barcode/Model/Reader.h"

namespace barcode {

class TQRCodeReader : public IReader {
public:
    TQRCodeReader() = default;

    using IReader::decode;
    // Nothing when no symbol is found or it cannot be decoded. "Format exception" and
    // "Item not found" from the bit-stream decoding escape and end the scan.
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const THints* hints) override;
    void reset() override {}

private:
    qrcode::TQRDecoder FDecoder;
};

} // namespace barcode
