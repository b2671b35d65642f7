#pragma once
// The reader of Data Matrix (ECC 200) symbols.

#include <memory>
#include <optional>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Datamatrix/Internal/Decoder.h"
#include "barcode/Model/Reader.h"

namespace barcode {

class TDataMatrixReader : public IReader {
public:
    using IReader::decode;

    // Locates the symbol with the detector, or, with PURE_BARCODE, reads an upright symbol that
    // fills the picture's black area. Null when nothing is read.
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const THints* hints) override;
    void reset() override {}

private:
    static std::optional<TBitMatrix> extractPureSymbol(const TBitMatrix& image);
    static std::optional<int> pureSymbolModuleSize(int leftTopBlackX, int leftTopBlackY, const TBitMatrix& image);

    datamatrix::TDataMatrixDecoder FDecoder;
};

} // namespace barcode
