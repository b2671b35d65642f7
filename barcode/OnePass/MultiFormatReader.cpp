/*
 * Runs a list of symbology readers over an image until one returns a result. setHints builds the
 * list from one of two fixed tables, and the decode variants differ in whether they rebuild it and
 * which hints they use before they all end in decodeInternal. A success changes the order of the
 * list, and that order lasts until the list is replaced or rebuilt.
 */
#include "barcode/OnePass/MultiFormatReader.h"

#include <algorithm>
#include <functional>

#include "barcode/Datamatrix/DataMatrixReader.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/Code39Reader.h"
#include "barcode/OneD/Code93Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/ITFReader.h"
#include "barcode/OneD/UPCAReader.h"
#include "barcode/OneD/UPCEReader.h"
#include "barcode/QrCode/QRCodeReader.h"

namespace barcode {

namespace {

using ReaderFactory = std::function<std::shared_ptr<IReader>(const THints*)>;

struct ReaderEntry {
    TBarcodeFormat format;
    ReaderFactory make;
};

template <typename Reader>
ReaderEntry entry(TBarcodeFormat format) {
    // The hints are ignored here because decodeInternal hands them to the reader with each image.
    return {format, [](const THints*) { return std::make_shared<Reader>(); }};
}

// Code 39's check-digit and full-ASCII flags come from the hints.
ReaderEntry code39Entry() {
    // Both flags are read when the reader is made, so a change to these hints calls for another
    // setHints().
    return {TBarcodeFormat::CODE_39, [](const THints* hints) {
                return std::make_shared<TCode39Reader>(hasHint(hints, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT),
                                                       hasHint(hints, TDecodeHintType::USE_CODE_39_EXTENDED_MODE));
            }};
}

// Readers for a restricted list of formats, in the order they are tried: the two-dimensional
// readers come before the UPC/EAN family.
const std::vector<ReaderEntry>& restrictedOrder() {
    // Built on first use and then shared by all TMultiFormatReader objects. It holds factories,
    // not readers, so each object gets readers of its own.
    static const std::vector<ReaderEntry> entries = {
        entry<TCode128Reader>(TBarcodeFormat::CODE_128),
        entry<TCode93Reader>(TBarcodeFormat::CODE_93),
        entry<TITFReader>(TBarcodeFormat::ITF),
        entry<TQRCodeReader>(TBarcodeFormat::QR_CODE),
        entry<TDataMatrixReader>(TBarcodeFormat::DATA_MATRIX),
        entry<TEAN13Reader>(TBarcodeFormat::EAN_13),
        entry<TEAN8Reader>(TBarcodeFormat::EAN_8),
        entry<TUPCAReader>(TBarcodeFormat::UPC_A),
        entry<TUPCEReader>(TBarcodeFormat::UPC_E),
        code39Entry(),
    };
    return entries;
}

// Readers without a restriction: every one-dimensional reader first, then the two-dimensional ones.
const std::vector<ReaderEntry>& defaultOrder() {
    static const std::vector<ReaderEntry> entries = {
        entry<TCode128Reader>(TBarcodeFormat::CODE_128), entry<TUPCAReader>(TBarcodeFormat::UPC_A),
        entry<TUPCEReader>(TBarcodeFormat::UPC_E),       entry<TEAN13Reader>(TBarcodeFormat::EAN_13),
        entry<TEAN8Reader>(TBarcodeFormat::EAN_8),       entry<TCode93Reader>(TBarcodeFormat::CODE_93),
        entry<TITFReader>(TBarcodeFormat::ITF),          code39Entry(),
        entry<TQRCodeReader>(TBarcodeFormat::QR_CODE),   entry<TDataMatrixReader>(TBarcodeFormat::DATA_MATRIX),
    };
    return entries;
}

} // namespace

void TMultiFormatReader::setHints(const THints* hints) {
    FHints = hints;
    const std::vector<TBarcodeFormat>* formats =
        hints != nullptr ? hints->formats(TDecodeHintType::POSSIBLE_FORMATS) : nullptr;
    FReaders.clear();
    FHaveReaders = true;
    if (formats != nullptr) {
        // Walking the table rather than the hint's list means the table sets the order, and a
        // format listed twice still yields one reader.
        for (const ReaderEntry& entry : restrictedOrder())
            if (std::find(formats->begin(), formats->end(), entry.format) != formats->end())
                FReaders.push_back(entry.make(hints));
    }
    // Applies without a format list and also when the list names no format from the table; all ten
    // readers are then tried.
    if (FReaders.empty())
        for (const ReaderEntry& entry : defaultOrder()) FReaders.push_back(entry.make(hints));
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap& image) {
    // This drops the stored hints, the order learnt from earlier successes and any list given to
    // setReaders().
    setHints(nullptr);
    return decodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap& image, const THints* hints) {
    // The readers were chosen earlier, so POSSIBLE_FORMATS in these hints does not alter the list.
    // The pointer is kept, so the dictionary must stay alive for later decodes.
    FHints = hints;
    return decodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeWithState(TBinaryBitmap& image) {
    // The flag, not the list's size, decides: an empty list given to setReaders() counts as
    // present and is not replaced.
    if (!FHaveReaders) setHints(nullptr);
    return decodeInternal(image);
}

void TMultiFormatReader::reset() {
    for (auto& reader : FReaders) reader->reset();
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeInternal(TBinaryBitmap& image) {
    for (size_t i = 0; i < FReaders.size(); ++i) {
        // Each reader is reset right before its turn, so callers need not call reset() between
        // images.
        FReaders[i]->reset();
        auto result = FReaders[i]->decode(image, FHints);
        // With readers A, B, C, D and a success by C, the order becomes C, A, B, D, and the next
        // image tries C first.
        if (result) {
            // Move the successful reader to the front; the others keep their order.
            std::rotate(FReaders.begin(), FReaders.begin() + static_cast<ptrdiff_t>(i),
                        FReaders.begin() + static_cast<ptrdiff_t>(i) + 1);
            return result;
        }
    }
    return nullptr;
}

} // namespace barcode
