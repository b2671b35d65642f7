#pragma once
// One Reed-Solomon block of a Data Matrix symbol, and the de-interleaving of the codeword stream.

#include <cstdint>
#include <span>
#include <vector>

#include "barcode/Datamatrix/Internal/Version.h"

namespace barcode::datamatrix {

class TDataBlock {
public:
    TDataBlock(std::vector<uint8_t> codewords, int numDataCodewords)
        : FCodewords(std::move(codewords)), FNumDataCodewords(numDataCodewords) {}

    // The block's data codewords followed by its error-correction codewords.
    std::vector<uint8_t>& codewords() { return FCodewords; }
    const std::vector<uint8_t>& codewords() const { return FCodewords; }
    int numDataCodewords() const { return FNumDataCodewords; }

    // Splits the interleaved codewords of a symbol into its blocks; raises "Arguments error"
    // when the stream does not have the version's length.
    static std::vector<TDataBlock> getDataBlocks(std::span<const uint8_t> rawCodewords, const TVersion& version);

private:
    std::vector<uint8_t> FCodewords;
    int FNumDataCodewords;
};

} // namespace barcode::datamatrix
