// A postal code read backwards is another bar row (reversed, ascenders and descenders swapped):
// a row is taken only when exactly one of its two readings fits a code.

#include "barcode/Postal/PostalReader.h"

#include <optional>
#include <utility>

#include "barcode/Postal/BarRows.h"
#include "barcode/Postal/PostalDecoder.h"

namespace barcode::postal {

std::vector<TMatrixRead> TPostalReader::read(const TBitMatrix& bits, const THints& /*hints*/) {
    std::vector<TMatrixRead> reads;
    for (TBarRow& row : findBarRows(bits)) {
        std::optional<TPostalRead> forwards = decodeBars(row.bars);
        turnAround(row.bars);
        std::optional<TPostalRead> backwards = decodeBars(row.bars);
        if (forwards.has_value() == backwards.has_value()) continue;
        const bool turned = backwards.has_value();
        TPostalRead& read = turned ? *backwards : *forwards;
        std::vector<TResultPoint> points = {row.first, row.last};
        if (turned) std::swap(points[0], points[1]);
        reads.push_back({TDecoderResult({}, std::move(read.text), {}, ""), std::move(points), read.format, {}});
    }
    return reads;
}

} // namespace barcode::postal
