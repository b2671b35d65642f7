#pragma once
// Decodes a sampled Data Matrix symbol: codeword extraction, Reed-Solomon correction of every
// block, and interpretation of the data codewords.

#include <cstdint>
#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Datamatrix/Internal/DecodedBitStreamParser.h"
#include "barcode/Model/DecoderResult.h"

namespace barcode::datamatrix {

class TDataMatrixDecoder {
public:
    TDataMatrixDecoder();

    // Nothing when the matrix has no valid size, a block cannot be corrected or the data is
    // malformed. Lets the one-pass reading's two escaping errors through; `full` selects the full
    // reading of the codewords (DecodedBitStreamParser.h).
    std::optional<TDecoderResult> decode(const TBitMatrix& bits, const TFullReading* full = nullptr) const;
    // `image` is a square array [row][column] of modules, true for black.
    std::optional<TDecoderResult> decode(const std::vector<std::vector<bool>>& image) const;

    // Corrects one block in place; its first numDataCodewords bytes receive the corrected data.
    bool correctErrors(std::vector<uint8_t>& codewordBytes, int numDataCodewords) const;

private:
    TReedSolomonDecoder FRsDecoder;
};

} // namespace barcode::datamatrix
