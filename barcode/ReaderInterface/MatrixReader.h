#pragma once
// What a symbology's reader implements for the thorough stages. A one-dimensional reader is a
// TOneDReader (OneDReader.h) that reads one row at a time; a two-dimensional reader is a
// TMatrixReader that reads every symbol of one black-and-white view. The registry
// (barcode/Registry/Readers.h) lists them; the stages run them.

#include <string>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"
#include "barcode/Model/BarcodeFormat.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/DecoderResult.h"

namespace barcode {

// What a two-dimensional symbol tells besides its text; the fields mean what Symbol's fields of
// the same names mean.
struct TSymbolDetails {
    int structuredAppendIndex = -1;
    int structuredAppendCount = 0;
    std::string structuredAppendId;
    int layers = 0;
    bool compact = false;
    bool rune = false;
    int mode = 0;
    bool readerInit = false;
};

// One symbol a two-dimensional reader found in a black-and-white view.
struct TMatrixRead {
    TDecoderResult decoded;
    // Where it was located, in the view's pixels: the four corners top-left, top-right,
    // bottom-right, bottom-left as the symbol reads (or the finder centres the format uses).
    std::vector<TResultPoint> points;
    TBarcodeFormat format = TBarcodeFormat::NONE;
    TSymbolDetails details;
};

// A two-dimensional reader for the matrix stage: every symbol it can read in one view. It never
// raises for a bad candidate.
class TMatrixReader {
public:
    virtual ~TMatrixReader() = default;
    virtual std::vector<TMatrixRead> read(const TBitMatrix& bits, const THints& hints) = 0;
};

} // namespace barcode
