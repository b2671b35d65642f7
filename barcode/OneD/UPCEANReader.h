#pragma once
// Common base of the EAN/UPC readers: guards, quiet zones, digit matching, check digit, add-ons
// and country metadata; each concrete reader supplies the digits between the guards.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "barcode/OneD/EANManufacturerOrgSupport.h"
#include "barcode/ReaderInterface/OneDReader.h"
#include "barcode/OneD/UPCEANExtensionSupport.h"

namespace barcode {

using TDigitPattern = std::array<int, 4>;

class TUPCEANReader : public TOneDReader {
public:
    static constexpr int AVERAGE_VARIANCE_LIMIT = 122; // 0.48 of a module, truncated
    static constexpr int ELEMENT_VARIANCE_LIMIT = 179; // 0.7 of a module, truncated

    static constexpr std::array<int, 3> EDGE_GUARD = {1, 1, 1};
    static constexpr std::array<int, 5> CENTRE_GUARD = {1, 1, 1, 1, 1};
    // Odd-parity digits measured from the leading space; they also read the right-hand digits.
    static constexpr std::array<TDigitPattern, 10> ODD_DIGIT_PATTERNS = {{
        {3, 2, 1, 1},
        {2, 2, 2, 1},
        {2, 1, 2, 2},
        {1, 4, 1, 1},
        {1, 1, 3, 2},
        {1, 2, 3, 1},
        {1, 1, 1, 4},
        {1, 3, 1, 2},
        {1, 2, 1, 3},
        {3, 1, 1, 2},
    }};
    // Rows 10..19 are the even-parity digits: the odd patterns reversed.
    static constexpr std::array<TDigitPattern, 20> ODD_EVEN_DIGIT_PATTERNS = [] {
        std::array<TDigitPattern, 20> patterns{};
        for (size_t d = 0; d < 10; ++d) {
            patterns[d] = ODD_DIGIT_PATTERNS[d];
            for (size_t j = 0; j < 4; ++j) patterns[10 + d][j] = ODD_DIGIT_PATTERNS[d][3 - j];
        }
        return patterns;
    }();

    using TOneDReader::decode;
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;
    // Everything after the start guard: middle, end guard, quiet zone, check, add-on, country.
    std::unique_ptr<TReadResult> doDecodeRow(int rowNumber, const TBitArray& row, TGuardRange startGuardRange,
                                             const THints* hints);

    // The first start guard with a light quiet zone of its own width before it.
    static std::optional<TGuardRange> findStartGuardPattern(const TBitArray& row);
    static std::optional<TGuardRange> findGuardPattern(const TBitArray& row, int rowOffset, bool whiteFirst,
                                                       std::span<const int> pattern);
    // `digit` receives the index of the best-matching row of `patterns` for the four elements at
    // rowOffset, or -1 when none matches well enough (answering false).
    static bool decodeDigit(const TBitArray& row, std::span<int, 4> counters, int rowOffset,
                            std::span<const TDigitPattern> patterns, int& digit);
    // Reads up to `count` digits from rowOffset (fewer when the row ends first), appending each
    // best-matching row of `patterns` mod 10 and leaving rowOffset after the last digit. With
    // `separated`, the separator after every digit but the last is skipped. Answers the parity set
    // (bit count-1-x for a digit x matched by rows 10..19, the even-parity ones), or -1 when a digit
    // matches no pattern.
    static int decodeDigits(const TBitArray& row, std::span<int, 4> counters, int& rowOffset, int count,
                            std::span<const TDigitPattern> patterns, std::string& resultString, bool separated = false);
    static bool checkDigitValid(std::string_view text);

    // Appends the digits between the guards; answers the x just after the last digit, or < 0.
    virtual int decodeMiddle(const TBitArray& row, TGuardRange startRange, std::string& resultString) = 0;
    virtual TBarcodeFormat barcodeFormat() const = 0;

protected:
    virtual std::optional<TGuardRange> findEndGuard(const TBitArray& row, int endStart);
    virtual bool verifyCheckDigit(const std::string& text);

    std::array<int, 4> FDecodeMiddleCounters{};

private:
    std::string FDecodeRowStringBuffer;
    TUPCEANExtensionSupport FExtensionReader;
    TEANManufacturerOrgSupport FEanManSupport;
};

} // namespace barcode
