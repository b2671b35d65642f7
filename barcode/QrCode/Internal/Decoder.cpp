#include "barcode/QrCode/Internal/Decoder.h"

#include <algorithm>

#include "barcode/QrCode/Internal/BitMatrixParser.h"
#include "barcode/QrCode/Internal/DataBlock.h"
#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"

namespace barcode::qrcode {

TQRDecoder::TQRDecoder() : rsDecoder(TGenericGF::GF256_QR_CODE()) {}

std::optional<TDecoderResult> TQRDecoder::decode(const std::vector<std::vector<bool>>& image, const THints* hints) {
    const int dimension = static_cast<int>(image.size());
    if (dimension == 0) return std::nullopt;
    TBitMatrix bits(dimension);
    for (int i = 0; i < dimension; ++i) {
        const auto& row = image[static_cast<size_t>(i)];
        const int columns = std::min(dimension, static_cast<int>(row.size()));
        for (int j = 0; j < columns; ++j)
            if (row[static_cast<size_t>(j)]) bits.setBit(j, i, true);
    }
    return decode(bits, hints);
}

std::optional<TDecoderResult> TQRDecoder::decode(TBitMatrix& bits, const THints* hints) {
    auto parser = TBitMatrixParser::createBitMatrixParser(bits);
    if (!parser) return std::nullopt;

    if (auto result = decodeWithParser(*parser, hints)) return result;

    // The symbol may be a mirror image: restore the grid, read format and version information
    // transposed, then transpose the grid itself and decode again.
    parser->remask();
    parser->setMirror(true);
    if (parser->readVersion() == nullptr || parser->readFormatInformation() == nullptr) return std::nullopt;
    parser->mirror();
    auto result = decodeWithParser(*parser, hints);
    if (result) result->Other = TQRCodeDecoderMetaData(true);
    return result;
}

std::optional<TDecoderResult> TQRDecoder::decodeWithParser(TBitMatrixParser& parser, const THints* hints) {
    const TVersion* version = parser.readVersion();
    if (version == nullptr) return std::nullopt;
    const TFormatInformation* formatInfo = parser.readFormatInformation();
    if (formatInfo == nullptr) return std::nullopt;
    const TErrorCorrectionLevel& ecLevel = formatInfo->ErrorCorrectionLevel();

    const std::vector<uint8_t> codewords = parser.readCodewords();
    if (codewords.empty()) return std::nullopt;
    std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(codewords, *version, ecLevel);

    size_t totalBytes = 0;
    for (const TDataBlock& block : dataBlocks) totalBytes += static_cast<size_t>(block.numDataCodewords());
    std::vector<uint8_t> resultBytes;
    resultBytes.reserve(totalBytes);
    for (TDataBlock& block : dataBlocks) {
        if (!correctErrors(block.codewords(), block.numDataCodewords())) return std::nullopt;
        resultBytes.insert(resultBytes.end(), block.codewords().begin(),
                           block.codewords().begin() + block.numDataCodewords());
    }
    return TDecodedBitStreamParser::decode(resultBytes, *version, &ecLevel, hints);
}

bool TQRDecoder::correctErrors(std::vector<uint8_t>& codewordBytes, int numDataCodewords) {
    FcodewordInts.assign(codewordBytes.begin(), codewordBytes.end());
    const int numECCodewords = static_cast<int>(codewordBytes.size()) - numDataCodewords;
    if (!rsDecoder.decode(FcodewordInts, numECCodewords)) return false;
    // Only the data codewords are needed afterwards.
    for (int i = 0; i < numDataCodewords; ++i)
        codewordBytes[static_cast<size_t>(i)] = static_cast<uint8_t>(FcodewordInts[static_cast<size_t>(i)]);
    return true;
}

} // namespace barcode::qrcode
