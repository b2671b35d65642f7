#pragma once
// Decodes a sampled QR module grid into text: codeword extraction, Reed-Solomon correction of
// every block and bit-stream decoding, with a second, mirrored reading when the first fails.

#include <cstdint>
#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/DecoderResult.h"

namespace barcode::qrcode {

class TBitMatrixParser;

class TQRDecoder {
public:
    TQRDecoder();

    // Nothing when the grid cannot be read. The grid is changed in place (unmasked, possibly
    // transposed). A result of the mirrored reading carries a TQRCodeDecoderMetaData in `Other`.
    // The errors that the bit-stream decoding lets escape end the decode (no mirrored retry).
    std::optional<TDecoderResult> decode(TBitMatrix& bits, const THints* hints);
    // A square grid whose side is the number of rows; module (x = j, y = i) is image[i][j].
    std::optional<TDecoderResult> decode(const std::vector<std::vector<bool>>& image, const THints* hints);

private:
    std::optional<TDecoderResult> decodeWithParser(TBitMatrixParser& parser, const THints* hints);
    // Corrects one block in place; false when it has more errors than its EC codewords can fix.
    bool correctErrors(std::vector<uint8_t>& codewordBytes, int numDataCodewords) const;

    TReedSolomonDecoder FRsDecoder;
};

} // namespace barcode::qrcode
