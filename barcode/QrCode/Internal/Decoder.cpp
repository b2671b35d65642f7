/*
 * Runs a module grid through codeword reading, per-block Reed-Solomon correction and bit-stream
 * decoding. Both public overloads end in decodeWithParser, which returns nothing as soon as one
 * stage fails. The first attempt reads the grid as given; an empty result leads to one more
 * attempt on the transposed grid with the same parser. Since both attempts share that parser and
 * its grid, the order of the calls between them matters.
 */
#include "barcode/QrCode/Internal/Decoder.h"

#include "barcode/QrCode/Internal/BitMatrixParser.h"
#include "barcode/QrCode/Internal/DataBlock.h"
#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"

namespace barcode::qrcode {

TQRDecoder::TQRDecoder() : FRsDecoder(TGenericGF::gF256QrCode()) {}

std::optional<TDecoderResult> TQRDecoder::decode(const std::vector<std::vector<bool>>& image, const THints* hints) {
    if (image.empty()) return std::nullopt;
    TBitMatrix bits = TBitMatrix::fromSquareRows(image);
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
    // Checked before the grid is transposed, so unreadable version or format information ends the
    // retry early.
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
    const TErrorCorrectionLevel& ecLevel = formatInfo->errorCorrectionLevel();

    const std::vector<uint8_t> codewords = parser.readCodewords();
    if (codewords.empty()) return std::nullopt;
    std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(codewords, *version, ecLevel);

    size_t totalBytes = 0;
    // Counts data codewords only, so the reserve matches what the next loop appends.
    for (const TDataBlock& block : dataBlocks) totalBytes += static_cast<size_t>(block.numDataCodewords());
    std::vector<uint8_t> resultBytes;
    resultBytes.reserve(totalBytes);
    for (TDataBlock& block : dataBlocks) {
        // One uncorrectable block discards the whole symbol. Correction must come before the copy,
        // which keeps only the leading data codewords: a block of 26 codewords, 19 of them data,
        // adds 19 bytes.
        if (!correctErrors(block.codewords(), block.numDataCodewords())) return std::nullopt;
        resultBytes.insert(resultBytes.end(), block.codewords().begin(),
                           block.codewords().begin() + block.numDataCodewords());
    }
    return TDecodedBitStreamParser::decode(resultBytes, *version, &ecLevel, hints);
}

bool TQRDecoder::correctErrors(std::vector<uint8_t>& codewordBytes, int numDataCodewords) const {
    return FRsDecoder.correctDataCodewords(codewordBytes, numDataCodewords);
}

} // namespace barcode::qrcode
