#pragma once
// Base of the one-dimensional readers: scans rows middle-out in both directions, retries on the
// turned picture when asked to try harder, and measures bars and spaces.

#include <memory>
#include <span>

#include "barcode/BinaryBitmap.h"
#include "barcode/Reader.h"

namespace barcode {

class TOneDReader : public IReader {
public:
    static constexpr int FIXED_POINT_SHIFT = 8;
    static constexpr int VARIANCE_SCALE = 1 << FIXED_POINT_SHIFT;

    using IReader::decode;
    std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const THints* hints) override;

    // The symbol in one row (set bit = dark), possibly reversed; null when there is none.
    virtual std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) = 0;

    // Run lengths of counters.size() elements from `start`; false when the row ends too early.
    static bool recordPattern(const TBitArray& row, int start, std::span<int> counters);
    // Fixed-point mismatch of run lengths against a pattern in modules; INT_MAX for no match.
    static int scorePattern(std::span<const int> counters, std::span<const int> pattern, int maxIndividualVariance);

private:
    std::unique_ptr<TReadResult> scanRows(TBinaryBitmap& image, const THints* hints);
};

} // namespace barcode
