/*
 * Collects a read for each located symbol whose codewords decode; the callback's result tells the
 * locator whether that worked.
 */
#include "barcode/Pdf417/Pdf417Reader.h"

#include <string>
#include <utility>

#include "barcode/Pdf417/Pdf417Decoder.h"
#include "barcode/Pdf417/Pdf417Locator.h"

namespace barcode::pdf417 {

std::vector<TMatrixRead> TPdf417Reader::read(const TBitMatrix& bits, const THints& /*hints*/) {
    std::vector<TMatrixRead> reads;
    locatePdf417(bits, [&](const TPdf417Matrix& matrix) {
        // The third argument counts error correction codewords: level 2 gives 2 << 2 = 8.
        auto content = decodeCodewords(matrix.codewords, matrix.erasures, 2 << matrix.ecLevel, false);
        if (!content) return false;
        content->decoded.ECLevel = std::to_string(matrix.ecLevel);
        content->details.compact = matrix.compact;
        // ECLevel and compact must be set before these moves hand over content's parts.
        reads.push_back({std::move(content->decoded),
                         std::vector<TResultPoint>(matrix.corners.begin(), matrix.corners.end()),
                         TBarcodeFormat::PDF_417, std::move(content->details)});
        return true;
    });
    return reads;
}

} // namespace barcode::pdf417
