#include "barcode/OneD/UPCAReader.h"

namespace barcode {

std::unique_ptr<TReadResult> TUPCAReader::toUPCAResult(std::unique_ptr<TReadResult> result) {
    if (!result) return nullptr;
    const std::string& text = result->text();
    if (!text.empty() && text[0] == '0') {
        result->setText(text.substr(1));
        result->setFormat(TBarcodeFormat::UPC_A);
    }
    return result;
}

std::unique_ptr<TReadResult> TUPCAReader::decode(TBinaryBitmap& image, const THints* hints) {
    return toUPCAResult(Fean13Reader.decode(image, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    return toUPCAResult(Fean13Reader.decodeRow(rowNumber, row, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRow(int rowNumber, const TBitArray& row, TGuardRange startGuardRange,
                                                    const THints* hints) {
    return toUPCAResult(Fean13Reader.DoDecodeRow(rowNumber, row, startGuardRange, hints));
}

int TUPCAReader::DecodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) {
    return Fean13Reader.DecodeMiddle(row, startRange, resultString);
}

} // namespace barcode
