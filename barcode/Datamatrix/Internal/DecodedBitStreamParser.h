#pragma once
// Turns the corrected data codewords of a Data Matrix symbol into text, following the ECC 200
// encodation schemes: ASCII, C40, Text, ANSI X12, EDIFACT and Base 256.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "barcode/Model/BitSource.h"
#include "barcode/Model/ByteSegments.h"
#include "barcode/Model/DecoderResult.h"

namespace barcode::datamatrix {

enum class TEncodation { encEnd, encAscii, encC40, encText, encAnsiX12, encEdifact, encBase256 };

class TDecodedBitStreamParser {
public:
    // Nothing when the codewords are malformed. Raises EBarcodeError "Platform does not support
    // required encoding: ..." when Base 256 bytes cannot be converted, and the bit source's
    // EArgumentError when a two-codeword Base 256 length is cut off by the end of the data.
    static std::optional<TDecoderResult> decode(std::span<const uint8_t> bytes);

    // (first * 256 + second - 1) split into three base-40 values.
    static void unpackTriple(int first, int second, int result[3]);
    // Undoes the 255-state randomisation of a Base 256 codeword at 1-based position `position`.
    static int derandomize255(int value, int position);

private:
    struct TState {
        TBitSource& bits;
        std::string& result;
        std::string& resultTrailer;
        TByteSegments& byteSegments;
    };

    static bool readAsciiRun(TState& state, TEncodation& mode);
    static bool readC40Run(TState& state);
    static bool readTextRun(TState& state);
    static bool readAnsiX12Run(TState& state);
    static bool readEdifactRun(TState& state);
    static bool readBase256Run(TState& state);
};

} // namespace barcode::datamatrix
