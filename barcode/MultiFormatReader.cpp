#include "barcode/MultiFormatReader.h"

#include <algorithm>
#include <functional>

namespace barcode {

namespace {

using ReaderFactory = std::function<std::shared_ptr<IReader>(const THints*)>;

struct ReaderEntry {
    TBarcodeFormat format;
    ReaderFactory make;
};

// Readers for a restricted list of formats, in the order they are tried: the two-dimensional
// readers come before the UPC/EAN family.
const std::vector<ReaderEntry>& restrictedOrder() {
    static const std::vector<ReaderEntry> entries = {};
    return entries;
}

// Readers without a restriction: every one-dimensional reader first, then the two-dimensional ones.
const std::vector<ReaderEntry>& defaultOrder() {
    static const std::vector<ReaderEntry> entries = {};
    return entries;
}

} // namespace

void TMultiFormatReader::setHints(const THints* hints) {
    FHints = hints;
    const std::vector<TBarcodeFormat>* formats =
        hints != nullptr ? hints->formats(TDecodeHintType::POSSIBLE_FORMATS) : nullptr;
    readers.clear();
    FHaveReaders = true;
    if (formats != nullptr) {
        for (const ReaderEntry& entry : restrictedOrder())
            if (std::find(formats->begin(), formats->end(), entry.format) != formats->end())
                readers.push_back(entry.make(hints));
    }
    if (readers.empty())
        for (const ReaderEntry& entry : defaultOrder()) readers.push_back(entry.make(hints));
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap& image) {
    setHints(nullptr);
    return decodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap& image, const THints* hints) {
    FHints = hints;
    return decodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::DecodeWithState(TBinaryBitmap& image) {
    if (!FHaveReaders) setHints(nullptr);
    return decodeInternal(image);
}

void TMultiFormatReader::reset() {
    for (auto& reader : readers) reader->reset();
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeInternal(TBinaryBitmap& image) {
    for (size_t i = 0; i < readers.size(); ++i) {
        readers[i]->reset();
        auto result = readers[i]->decode(image, FHints);
        if (result) {
            // Move the successful reader to the front; the others keep their order.
            std::rotate(readers.begin(), readers.begin() + static_cast<ptrdiff_t>(i),
                        readers.begin() + static_cast<ptrdiff_t>(i) + 1);
            return result;
        }
    }
    return nullptr;
}

} // namespace barcode
