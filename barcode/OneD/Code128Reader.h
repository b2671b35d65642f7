#pragma once
// Code 128 reader, including GS1-128 when the caller assumes GS1 data.

#include <array>
#include <optional>

#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TCode128Reader : public TOneDReader {
public:
    // Element widths in modules of every symbol value, bar first; the Stop symbol has 7 elements.
    static const std::array<std::array<int, 7>, 107>& symbolPatterns();

    static constexpr int AVERAGE_VARIANCE_LIMIT = VARIANCE_SCALE * 25 / 100; // 64
    static constexpr int ELEMENT_VARIANCE_LIMIT = VARIANCE_SCALE * 70 / 100; // 179

    static constexpr int CODE_SHIFT = 98;
    static constexpr int CODE_CODE_C = 99;
    static constexpr int CODE_CODE_B = 100;
    static constexpr int CODE_CODE_A = 101;
    static constexpr int CODE_FNC_1 = 102;
    static constexpr int CODE_START_A = 103;
    static constexpr int CODE_START_B = 104;
    static constexpr int CODE_START_C = 105;
    static constexpr int CODE_STOP = 106;

    using TOneDReader::decode;
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    // Start x, end x and value (103..105) of the first start symbol with a quiet zone before it.
    static std::optional<std::array<int, 3>> locateStartSymbol(const TBitArray& row);
    // The value of the symbol at `position`, its six widths left in `counters`.
    static std::optional<int> decodeSymbol(const TBitArray& row, std::span<int, 6> counters, int position);

private:
    std::array<int, 6> FCounters{};
};

} // namespace barcode
