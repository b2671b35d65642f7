/*
 * Runs the decoding stages in order: the parser settles the symbol version and reads the
 * codewords, these are split into blocks, each block is corrected on its own, and the data parts
 * are merged and handed to the bit stream parser. One block that cannot be corrected ends the
 * whole decode with nothing.
 */
#include "barcode/Datamatrix/Internal/Decoder.h"

#include "barcode/Datamatrix/Internal/BitMatrixParser.h"
#include "barcode/Datamatrix/Internal/DataBlock.h"

namespace barcode::datamatrix {

TDataMatrixDecoder::TDataMatrixDecoder() : FRsDecoder(TGenericGF::gF256DataMatrix()) {}

std::optional<TDecoderResult> TDataMatrixDecoder::decode(const std::vector<std::vector<bool>>& image) const {
    if (image.empty()) return std::nullopt;
    return decode(TBitMatrix::fromSquareRows(image));
}

std::optional<TDecoderResult> TDataMatrixDecoder::decode(const TBitMatrix& bits, const TFullReading* full) const {
    TBitMatrixParser parser(bits);
    const TVersion* version = parser.version();
    if (version == nullptr) return std::nullopt;
    const auto codewords = parser.readCodewords();
    if (!codewords) return std::nullopt;

    std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(*codewords, *version);
    const size_t numBlocks = dataBlocks.size();
    // Summed block by block, because blocks need not hold equal numbers of data codewords.
    size_t totalBytes = 0;
    for (const TDataBlock& block : dataBlocks) totalBytes += static_cast<size_t>(block.numDataCodewords());
    std::vector<uint8_t> resultBytes(totalBytes);

    // Correct each block and interleave its data codewords back into symbol order.
    for (size_t j = 0; j < numBlocks; ++j) {
        TDataBlock& block = dataBlocks[j];
        const int numDataCodewords = block.numDataCodewords();
        if (!correctErrors(block.codewords(), numDataCodewords)) return std::nullopt;
        // Codeword i of block j goes to i * numBlocks + j: with 2 blocks, codeword 3 of block 1
        // lands at 7. With unequal blocks the index stays inside resultBytes only if the longer
        // ones come first.
        for (int i = 0; i < numDataCodewords; ++i)
            resultBytes[static_cast<size_t>(i) * numBlocks + j] = block.codewords()[static_cast<size_t>(i)];
    }
    return TDecodedBitStreamParser::decode(resultBytes, full);
}

bool TDataMatrixDecoder::correctErrors(std::vector<uint8_t>& codewordBytes, int numDataCodewords) const {
    return FRsDecoder.correctDataCodewords(codewordBytes, numDataCodewords);
}

} // namespace barcode::datamatrix
