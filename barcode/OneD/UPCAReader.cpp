/*
 * Reads UPC-A by handing every decoding call to an EAN-13 reader and passing the finished results
 * through toUPCAResult; decodeMiddle alone forwards its offset without conversion.
 */
#include "barcode/OneD/UPCAReader.h"

namespace barcode {

std::unique_ptr<TReadResult> TUPCAReader::toUPCAResult(std::unique_ptr<TReadResult> result) {
    if (!result) return nullptr;
    const std::string& text = result->text();
    if (!text.empty() && text[0] == '0') {
        // "0123456789012" becomes "123456789012". substr makes its own copy before setText
        // replaces the string that text refers to, and text is not used after that.
        result->setText(text.substr(1));
        result->setFormat(TBarcodeFormat::UPC_A);
    }
    // A number with another leading digit is still returned, with its EAN-13 format.
    return result;
}

std::unique_ptr<TReadResult> TUPCAReader::decode(TBinaryBitmap& image, const THints* hints) {
    return toUPCAResult(FEan13Reader.decode(image, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    return toUPCAResult(FEan13Reader.decodeRow(rowNumber, row, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRow(int rowNumber, const TBitArray& row, TGuardRange startGuardRange,
                                                    const THints* hints) {
    return toUPCAResult(FEan13Reader.doDecodeRow(rowNumber, row, startGuardRange, hints));
}

int TUPCAReader::decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) {
    return FEan13Reader.decodeMiddle(row, startRange, resultString);
}

} // namespace barcode
