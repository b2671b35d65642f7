// The scan of one view: the QR detector again and again, the Data Matrix detector from the view's
// centre, the registry's matrix readers, then every busy patch in a window of its own, where an
// unread Data Matrix is looked for again in the patch's biggest shape, a wider window and (for
// dot-peened marks) a darkened one.

#include <algorithm>
#include <any>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "barcode/Common/Detector/WhiteRectangleDetector.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Datamatrix/Internal/Detector.h"
#include "barcode/MatrixScan/ArmSampler.h"
#include "barcode/MatrixScan/BiggestShape.h"
#include "barcode/MatrixScan/Blanking.h"
#include "barcode/MatrixScan/DotPeen.h"
#include "barcode/MatrixScan/GlobalThreshold.h"
#include "barcode/MatrixScan/OutlineSampler.h"
#include "barcode/MatrixScan/Patches.h"
#include "barcode/MatrixScan/ViewScan.h"
#include "barcode/MatrixScan/Windows.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "barcode/Model/ReadResult.h"
#include "barcode/QrCode/Internal/BitMatrixParser.h"
#include "barcode/QrCode/Internal/Detector.h"
#include "barcode/Registry/Readers.h"

namespace barcode::matrixscan {

namespace {

// Bounds on the work done in one black-and-white view.
constexpr int MAX_QR_TRIES = 12;
constexpr int MAX_PATCHES = 48;
// The biggest patches of a view, symbol-sized and squarish, that are looked at again in a wider
// window when nothing was read in their own.
constexpr int MAX_WIDE_PATCHES = 16;
constexpr int MIN_WIDE_CELLS = 32;

} // namespace

TMatrixScan::TMatrixScan(const ScanOptions& options, const TDeadline& deadline, bool thorough)
    : FOptions(options), FDeadline(deadline), FHints(hintsFor(options)), FThorough(thorough) {
    FHints.put(TDecodeHintType::TRY_HARDER);
    FWantQr = formatWanted(options, Format::QrCode);
    FWantDm = formatWanted(options, Format::DataMatrix);
    FReaders = matrixReaders(options);
    ScanOptions brief = options;
    brief.formats = {};
    if (formatWanted(options, Format::MicroPdf417)) brief.formats.push_back(Format::MicroPdf417);
    if (!brief.formats.empty()) FBriefReaders = matrixReaders(brief);
}

void TMatrixScan::scanView(const TView& view, bool inverted) {
    std::vector<uint8_t> invertedGrey;
    if (inverted) {
        invertedGrey.resize(view.grey.size());
        std::transform(view.grey.begin(), view.grey.end(), invertedGrey.begin(),
                       [](uint8_t g) { return static_cast<uint8_t>(255 - g); });
    }
    const std::vector<uint8_t>& grey = inverted ? invertedGrey : view.grey;
    const bool canHybrid =
        view.width >= THybridBinarizer::MINIMUM_DIMENSION && view.height >= THybridBinarizer::MINIMUM_DIMENSION;
    if (canHybrid) {
        THybridBinarizer binarizer(TRGBLuminanceSource::fromLuminances(grey, view.width, view.height));
        if (const TBitMatrix* bits = binarizer.blackMatrix()) {
            TBitMatrix copy = *bits;
            scanBits(copy, view, !view.brief && !inverted);
        }
    }
    if (enough() || view.brief) return;
    FDeadline.check();
    TBitMatrix global = globalThreshold(grey, view.width, view.height);
    scanBits(global, view, !inverted);
}

// With `patches`, also every busy patch on its own: light-on-dark symbols were always found
// without, at a quarter of the cost.
void TMatrixScan::scanBits(TBitMatrix& bits, const TView& view, bool patches) {
    if (FWantQr) scanQr(bits, view);
    if (FWantDm && !enough()) {
        FDeadline.check();
        try {
            tryDataMatrix(bits, bits, view, 0, 0);
        } catch (const EBarcodeError&) {
            // a malformed candidate is skipped
        }
    }
    // The doubled view is for small modules: of the added readers, only the one whose symbols
    // have the smallest modules of all gains there what it costs.
    for (const std::unique_ptr<TMatrixReader>& reader : view.brief ? FBriefReaders : FReaders) {
        if (enough()) break;
        FDeadline.check();
        for (TMatrixRead& read : reader->read(bits, FHints))
            report(std::move(read.decoded), std::move(read.points), read.format, view, 0, 0, read.details);
    }
    if (patches && !enough()) scanPatches(bits, view);
}

// One QR detection in `searched`, whose (0, 0) lies at (left, top) of the view; true when a
// symbol was read, whose area in `bits` is then blanked so that the next detection looks at
// other finder patterns.
bool TMatrixScan::tryQr(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top) {
    std::optional<TDetectorResult> detected = qrcode::TDetector(searched).detect(&FHints);
    if (!detected || detected->points.size() < 3) return false;
    const int dimension = detected->bits.width();
    std::vector<TResultPoint> located = detected->points;
    for (TResultPoint& p : located) p = TResultPoint(p.x() + static_cast<float>(left), p.y() + static_cast<float>(top));
    std::optional<TDecoderResult> decoded;
    try {
        decoded = FQrDecoder.decode(detected->bits, &FHints);
    } catch (const EBarcodeError&) {
        // A malformed symbol: skipped, the rest of the picture is still read.
    }
    if (!decoded) return false;
    if (const auto* mirrored = std::any_cast<qrcode::TQRCodeDecoderMetaData>(&decoded->Other))
        mirrored->applyMirroredCorrection(detected->points);
    report(std::move(*decoded), detected->points, TBarcodeFormat::QR_CODE, view, left, top);
    blank(bits, qrArea(located, dimension), 1.05f);
    return true;
}

void TMatrixScan::scanQr(TBitMatrix& bits, const TView& view) {
    for (int attempt = 0; attempt < MAX_QR_TRIES && !enough(); ++attempt) {
        FDeadline.check();
        try {
            // A symbol that does not decode ends the search here; the busy patches, each in a
            // window of its own, still find the symbols beside it.
            const TBitMatrix searched = bits;
            if (!tryQr(searched, bits, view, 0, 0)) return;
        } catch (const EBarcodeError&) {
            return; // the geometry cannot be worked out: nothing more to find here
        }
    }
}

// One Data Matrix detection in `searched`, whose (0, 0) lies at (left, top) of the view; true
// when a symbol was read, whose area in `bits` is then blanked.
bool TMatrixScan::tryDataMatrix(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top) {
    std::optional<TDetectorResult> detected = datamatrix::TDataMatrixDetector(searched).detect();
    if (!detected || detected->points.size() < 4) return false;
    return decodeDataMatrix(std::move(*detected), bits, view, left, top);
}

// Decodes a located Data Matrix grid; when it reads, reports it and blanks its area in `bits`.
bool TMatrixScan::decodeDataMatrix(TDetectorResult located, TBitMatrix& bits, const TView& view, int left, int top) {
    std::optional<TDetectorResult> detected = std::move(located);
    std::optional<TDecoderResult> decoded = FDmDecoder.decode(detected->bits, FDmReading ? &*FDmReading : nullptr);
    if (!decoded) return false;
    TQuad area{{detected->points[0], detected->points[1], detected->points[2], detected->points[3]}};
    for (TResultPoint& p : area.corners)
        p = TResultPoint(p.x() + static_cast<float>(left), p.y() + static_cast<float>(top));
    report(std::move(*decoded), detected->points, TBarcodeFormat::DATA_MATRIX, view, left, top);
    blank(bits, area, 1.15f);
    return true;
}

// The biggest shape of a window that does not touch its edge, read as a Data Matrix: by the
// detector on the shape alone, then from the outline of its L, then from its two arms.
bool TMatrixScan::readShape(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top,
                            bool armsOnly) {
    std::optional<TIsolated> alone = isolateBiggest(searched);
    if (!alone) return false;
    if (!armsOnly) {
        if (tryDataMatrix(alone->bits, bits, view, left, top)) return true;
        if (std::optional<TDetectorResult> sampled = sampleFromOutline(searched, *alone))
            if (decodeDataMatrix(std::move(*sampled), bits, view, left, top)) return true;
    }
    for (TDetectorResult& sampled : sampleFromArms(searched, *alone))
        if (decodeDataMatrix(std::move(sampled), bits, view, left, top)) return true;
    return false;
}

// Every busy patch in a window of its own, inside a white border so that nothing beside it
// disturbs the detectors and the Data Matrix search box has room to close.
void TMatrixScan::scanPatches(TBitMatrix& bits, const TView& view) {
    int tried = 0;
    const int pad = 2 * TWhiteRectangleDetector::INIT_SIZE;
    const TPatches patches = busyPatches(bits);
    for (const TPatch& patch : patches.list) {
        if (enough() || tried >= MAX_PATCHES) break;
        FDeadline.check();
        ++tried;
        const int left = std::max(0, (patch.left - 1) * CELL), top = std::max(0, (patch.top - 1) * CELL);
        const int right = std::min(bits.width(), (patch.right + 2) * CELL);
        const int bottom = std::min(bits.height(), (patch.bottom + 2) * CELL);
        const TBitMatrix part = window(bits, left, top, right - left, bottom - top, pad);
        try {
            if (FWantQr && tryQr(part, bits, view, left - pad, top - pad)) continue;
        } catch (const EBarcodeError&) {
            // a malformed candidate is skipped
        }
        try {
            if (FWantDm) {
                const TBitMatrix masked = window(bits, left, top, right - left, bottom - top, pad, &patches, &patch);
                bool read = tryDataMatrix(masked, bits, view, left - pad, top - pad) ||
                            tryDataMatrix(part, bits, view, left - pad, top - pad);
                if (!read) read = readShape(masked, bits, view, left - pad, top - pad);
                // A patch may miss a symbol's solid edge (a long run of one colour is not busy):
                // then the biggest shape of its window as it is, and of a wider window.
                const int patchWidth = patch.right - patch.left + 1, patchHeight = patch.bottom - patch.top + 1;
                if (!read && tried <= MAX_WIDE_PATCHES && patch.cells >= MIN_WIDE_CELLS &&
                    patchWidth <= 2 * patchHeight && patchHeight <= 2 * patchWidth &&
                    !readShape(part, bits, view, left - pad, top - pad, true)) {
                    const int margin = CELL * ((std::max(right - left, bottom - top) / 4 + CELL - 1) / CELL);
                    const int wideLeft = std::max(0, left - margin), wideTop = std::max(0, top - margin);
                    const int wideRight = std::min(bits.width(), right + margin);
                    const int wideBottom = std::min(bits.height(), bottom + margin);
                    const TBitMatrix wide =
                        window(bits, wideLeft, wideTop, wideRight - wideLeft, wideBottom - wideTop, pad);
                    read = readShape(wide, bits, view, wideLeft - pad, wideTop - pad, true);
                    // Dot-peened marks whose dots stay apart in every halved view: each pixel
                    // the darkest of its neighbours merges them into modules (thorough scan only).
                    std::optional<TBitMatrix> merged;
                    if (!read && FThorough && view.scale < 1)
                        merged = darkenedWindow(view, left, top, right - left, bottom - top, pad);
                    if (merged && !tryDataMatrix(*merged, bits, view, left - pad, top - pad))
                        readShape(*merged, bits, view, left - pad, top - pad);
                }
            }
        } catch (const EBarcodeError&) {
            // a malformed candidate is skipped
        }
    }
}

void TMatrixScan::report(TDecoderResult decoded, std::vector<TResultPoint> points, TBarcodeFormat format,
                         const TView& view, int left, int top, const TSymbolDetails& details) {
    for (TResultPoint& p : points)
        p = TResultPoint((p.x() + static_cast<float>(left) - view.offset) / view.scale,
                         (p.y() + static_cast<float>(top) - view.offset) / view.scale);
    std::unique_ptr<TReadResult> result = TReadResult::fromDecoderResult(std::move(decoded), std::move(points), format);
    if (!result) return;
    if (std::optional<Symbol> symbol = toSymbol(*result, FOptions, details);
        symbol && formatWanted(FOptions, symbol->format))
        FSymbols.push_back(std::move(*symbol));
}

} // namespace barcode::matrixscan
