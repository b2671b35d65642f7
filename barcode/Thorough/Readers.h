#pragma once
// The readers that the thorough stages run besides the model's own ones. A symbology plugs in by
// adding its reader to one of these lists; the stages, the public entry point and the programs
// take every format from here.

#include <memory>
#include <string>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/DecodeHintType.h"
#include "barcode/DecoderResult.h"
#include "barcode/OneD/OneDReader.h"
#include "barcode/ReadBarcode.h"
#include "barcode/ResultPoint.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

// One-dimensional readers for the line stage, for the formats the options ask for. Each reads one
// row (set bit = dark) at a time and may keep what earlier rows of the same part of the stage
// showed it (the rows of a stacked symbol are lines at one angle).
std::vector<std::unique_ptr<TOneDReader>> lineReaders(const ScanOptions& options);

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

std::vector<std::unique_ptr<TMatrixReader>> matrixReaders(const ScanOptions& options);

// True for the formats that only these readers read (not the one-pass scan of `readbarcode`).
bool readOnlyByAddedReaders(Format format);

} // namespace barcode
