#pragma once
// Two- and five-digit add-on symbols printed to the right of an EAN/UPC symbol.

#include <array>
#include <memory>
#include <string>

#include "barcode/ReaderInterface/OneDReader.h"
#include "barcode/Model/ReadResult.h"

namespace barcode {

// Five-digit add-on: parity carries a check value; the metadata is the suggested price.
class TUPCEANExtension5Support {
public:
    static constexpr std::array<int, 10> ADD_ON_PARITY_TO_CHECK_DIGIT = {24, 20, 18, 17, 12, 6, 3, 10, 9, 5};

    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, TGuardRange extensionStartRange);
    // Appends the digits and answers the x after the last one, or -1.
    int decodeAddOnDigits(const TBitArray& row, TGuardRange startRange, std::string& resultString);

    static int addOnChecksum(std::string_view digits);
    // "$12.34" for 51234, "?5.99" for 00599, "10.05" for 91005; the 9xxxx specials first.
    static std::string formatPrice(std::string_view digits);

private:
    std::array<int, 4> FDecodeMiddleCounters{};
    std::string FDecodeRowStringBuffer;
};

// Two-digit add-on: the value modulo 4 gives the parity of the two digits; the metadata is the issue number.
class TUPCEANExtension2Support {
public:
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, TGuardRange extensionStartRange);
    int decodeAddOnDigits(const TBitArray& row, TGuardRange startRange, std::string& resultString);

private:
    std::array<int, 4> FDecodeMiddleCounters{};
    std::string FDecodeRowStringBuffer;
};

// Finds the add-on start guard after the main symbol and tries the five-digit reading first.
class TUPCEANExtensionSupport {
public:
    static constexpr std::array<int, 3> ADD_ON_START_GUARD = {1, 1, 2};

    // rowOffset is the end of the main symbol's end guard.
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, int rowOffset);

private:
    TUPCEANExtension2Support FTwoSupport;
    TUPCEANExtension5Support FFiveSupport;
};

} // namespace barcode
