#pragma once
// The scan of one view: its two black-and-white versions searched for QR codes and Data Matrix
// symbols (in the whole view and in every busy patch's window) and for the registry's matrix
// formats, each symbol read reported in picture coordinates.

#include <memory>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/DetectorResult.h"
#include "barcode/Common/ResultPoint.h"
#include "barcode/Datamatrix/Internal/Decoder.h"
#include "barcode/MatrixScan/Views.h"
#include "barcode/Model/BarcodeFormat.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/DecoderResult.h"
#include "barcode/QrCode/Internal/Decoder.h"
#include "barcode/ReadBarcode.h"
#include "barcode/ReaderInterface/MatrixReader.h"
#include "barcode/Thorough/Stages.h"

namespace barcode::matrixscan {

class TMatrixScan {
public:
    TMatrixScan(const ScanOptions& options, const TDeadline& deadline, bool thorough = true);

    bool wanted() const { return FWantQr || FWantDm || !FReaders.empty(); }
    bool enough() const {
        return FOptions.maxSymbols > 0 && static_cast<int>(mergeSymbols(FSymbols).size()) >= FOptions.maxSymbols;
    }
    std::vector<Symbol> takeSymbols() { return std::move(FSymbols); }

    void scanView(const TView& view, bool inverted);

private:
    void scanBits(TBitMatrix& bits, const TView& view, bool patches);
    bool tryQr(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top);
    void scanQr(TBitMatrix& bits, const TView& view);
    bool tryDataMatrix(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top);
    bool decodeDataMatrix(TDetectorResult located, TBitMatrix& bits, const TView& view, int left, int top);
    bool readShape(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top,
                   bool armsOnly = false);
    void scanPatches(TBitMatrix& bits, const TView& view);
    void report(TDecoderResult decoded, std::vector<TResultPoint> points, TBarcodeFormat format, const TView& view,
                int left, int top, const TSymbolDetails& details = {});

    const ScanOptions& FOptions;
    const TDeadline& FDeadline;
    THints FHints;
    bool FThorough = true; // the slower looks that only the thorough scan takes
    bool FWantQr = false;
    bool FWantDm = false;
    qrcode::TQRDecoder FQrDecoder;
    datamatrix::TDataMatrixDecoder FDmDecoder;
    std::optional<datamatrix::TFullReading> FDmReading = datamatrix::fullReadingFor(&FHints);
    std::vector<std::unique_ptr<TMatrixReader>> FReaders;      // the added two-dimensional readers
    std::vector<std::unique_ptr<TMatrixReader>> FBriefReaders; // those that also read the doubled view
    std::vector<Symbol> FSymbols;
};

} // namespace barcode::matrixscan
