#pragma once
// The eight QR data masks: which modules of the data region were inverted by the encoder.

#include "barcode/Common/BitMatrix.h"

namespace barcode::qrcode {

class TDataMask {
public:
    virtual ~TDataMask() = default;

    // The shared mask of a three-bit reference; raises EArgumentError "Invalid arguments" outside 0..7.
    static const TDataMask& forReference(int reference);

    // Whether the mask inverts the module in row i, column j.
    virtual bool appliesAt(int i, int j) const = 0;

    // Flips every module of the dimension-square grid the mask applies to; applying it twice restores the grid.
    void unmaskBitMatrix(TBitMatrix& bits, int dimension) const;
};

} // namespace barcode::qrcode
