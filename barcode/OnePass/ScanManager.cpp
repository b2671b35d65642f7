/*
 * Turns a bitmap, grey image or luminance source into a binarized image and passes it to the
 * multi-format reader. The three scan overloads converge on the luminance source one, which makes
 * the second, inverted attempt. The manager owns the hints, and the reader works from a plain
 * pointer to the same dictionary.
 */
#include "barcode/OnePass/ScanManager.h"

#include <algorithm>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"

namespace barcode {

TScanManager::TScanManager(TBarcodeFormat format, std::unique_ptr<THints> hints) : FHints(std::move(hints)) {
    if (!FHints) FHints = std::make_unique<THints>();
    // Read once, so adding or removing this hint later does not change what scan() does.
    FEnableInversion = FHints->contains(TDecodeHintType::ENABLE_INVERSION);
    if (format != TBarcodeFormat::NONE) {
        std::vector<TBarcodeFormat>* listFormats = FHints->formats(TDecodeHintType::POSSIBLE_FORMATS);
        if (listFormats == nullptr) {
            FHints->put(TDecodeHintType::POSSIBLE_FORMATS, std::vector<TBarcodeFormat>{});
            listFormats = FHints->formats(TDecodeHintType::POSSIBLE_FORMATS);
        }
        // A format already in the list may appear twice; the reader list still gets it once.
        listFormats->insert(listFormats->begin(), format);
    }
    // This has to follow the insertion above, because setHints() picks the readers from the list
    // at once.
    FMultiFormatReader.setHints(FHints.get());
}

std::unique_ptr<TReadResult> TScanManager::scan(const TBitmap& bitmapForScan) {
    // The bitmap's fields are public, so its size may disagree with its pixels; reading by the
    // size alone would run past the buffer. Dividing keeps the check itself from overflowing.
    const int width = bitmapForScan.width, height = bitmapForScan.height;
    const size_t byteCount = bitmapForScan.pixels.size();
    const size_t rowBytes = 3 * static_cast<size_t>(std::max(width, 0));
    // A 10 by 4 bitmap has 30 bytes a row and needs 120: 125 bytes fail on the remainder, 90 on
    // the quotient. A bitmap with a zero side must have no pixels.
    const bool matches = width >= 0 && height >= 0 &&
                         (rowBytes == 0 || height == 0
                              ? byteCount == 0
                              : byteCount % rowBytes == 0 && byteCount / rowBytes == static_cast<size_t>(height));
    if (!matches) throw EArgumentError("The bitmap's width and height do not match the size of its pixels");
    return scan(TRGBLuminanceSource::createFromBitmap(bitmapForScan, bitmapForScan.width, bitmapForScan.height));
}

std::unique_ptr<TReadResult> TScanManager::scan(TGreyImage grey) {
    return scan(TRGBLuminanceSource::fromLuminances(std::move(grey.pixels), grey.width, grey.height));
}

std::unique_ptr<TReadResult> TScanManager::scan(const std::shared_ptr<TLuminanceSource>& source) {
    {
        // The inner block releases the first binarized image before the inverted one is built.
        TBinaryBitmap image(std::make_unique<THybridBinarizer>(source));
        auto result = FMultiFormatReader.decodeWithCurrentHints(image);
        if (result || !FEnableInversion) return result;
    }
    TBinaryBitmap inverted(std::make_unique<THybridBinarizer>(source->invert()));
    return FMultiFormatReader.decodeWithCurrentHints(inverted);
}

void TScanManager::setOnResultPoint(TResultPointCallback callback) {
    FResultPointEvent = std::move(callback);
    // The reader already points at this dictionary, so the change takes effect from the next scan
    // without rebuilding the reader list.
    if (FResultPointEvent)
        FHints->put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK, TResultPointEventObject(FResultPointEvent));
    else
        FHints->remove(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
}

} // namespace barcode
