#pragma once
// Finds and corrects errors in one block of codewords.

#include <cstdint>
#include <vector>

#include "barcode/Common/ReedSolomon/GenericGF.h"

namespace barcode {

class TReedSolomonDecoder {
public:
    explicit TReedSolomonDecoder(const TGenericGF& field) : FField(&field) {}

    // `received` holds the block, highest power first; `twoS` error-correction codewords.
    // True when the block is (now) a codeword, corrections written in place; an uncorrectable
    // block is left as it was.
    bool decode(std::vector<int>& received, int twoS) const;
    // A block of byte codewords whose first `numDataCodewords` are data and the rest error
    // correction; true when it could be corrected, the data codewords then corrected in place.
    bool correctDataCodewords(std::vector<uint8_t>& codewordBytes, int numDataCodewords) const;

private:
    const TGenericGF* FField;
};

} // namespace barcode
