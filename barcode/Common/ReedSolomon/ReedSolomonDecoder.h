#pragma once
// Finds and corrects errors in one block of codewords.

#include <vector>

#include "barcode/Common/ReedSolomon/GenericGF.h"

namespace barcode {

class TReedSolomonDecoder {
public:
    explicit TReedSolomonDecoder(const TGenericGF& field) : field(&field) {}

    // `received` holds the block, highest power first; `twoS` error-correction codewords.
    // True when the block is (now) error-free, corrections written in place.
    bool decode(std::vector<int>& received, int twoS) const;

private:
    const TGenericGF* field;
};

} // namespace barcode
