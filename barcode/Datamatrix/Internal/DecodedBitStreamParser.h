#pragma once
// Turns the corrected data codewords of a Data Matrix symbol into text, following the ECC 200
// encodation schemes: ASCII, C40, Text, ANSI X12, EDIFACT and Base 256.
//
// Two readings: the one-pass scan's (`readbarcode`), which keeps its long-standing output, and the
// full reading of the thorough scan, which reads the control codewords by their meaning: FNC1 in
// first position marks GS1 content and is no text (a later one is a GS), an ECI selects the
// character set of the bytes after it, and a structured-append header gives the symbol's place.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "barcode/Model/BitSource.h"
#include "barcode/Model/ByteSegments.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/DecoderResult.h"

namespace barcode::datamatrix {

enum class TEncodation { encEnd, encAscii, encC40, encText, encAnsiX12, encEdifact, encBase256 };

// What the full reading needs besides the codewords.
struct TFullReading {
    std::string characterSet; // of the bytes before any ECI; empty: ISO-8859-1
};

// The full reading when the hints ask for it (FULL_CONTENT, with CHARACTER_SET for the bytes
// before any ECI); nothing otherwise.
std::optional<TFullReading> fullReadingFor(const THints* hints);

class TTextOut;

class TDecodedBitStreamParser {
public:
    // The one-pass reading without `full`. Nothing when the codewords are malformed. Raises
    // EBarcodeError "Platform does not support required encoding: ..." when Base 256 bytes cannot be
    // converted, and the bit source's EArgumentError when a two-codeword Base 256 length is cut off
    // by the end of the data.
    // With `full`, the full reading, which raises nothing: Gs1 is set by FNC1 in first position, and
    // a structured-append header leaves its sequence codeword in StructuredAppendSequenceNumber and
    // its two file-id codewords (high, low) in StructuredAppendParity. An ECI that names no character
    // set keeps its bytes as ISO-8859-1.
    static std::optional<TDecoderResult> decode(std::span<const uint8_t> bytes, const TFullReading* full = nullptr);

    // (first * 256 + second - 1) split into three base-40 values.
    static void unpackTriple(int first, int second, int result[3]);
    // Undoes the 255-state randomisation of a Base 256 codeword at 1-based position `position`.
    static int derandomize255(int value, int position);

private:
    struct TState {
        TBitSource& bits;
        TTextOut& out;
        std::string& resultTrailer;
        TByteSegments& byteSegments;
        bool full = false;
        int structuredAppendSequence = -1;
        int structuredAppendFileId = -1;
    };

    static bool readAsciiRun(TState& state, TEncodation& mode);
    static bool readC40Run(TState& state);
    static bool readTextRun(TState& state);
    static bool readAnsiX12Run(TState& state);
    static bool readEdifactRun(TState& state);
    static bool readBase256Run(TState& state);
};

} // namespace barcode::datamatrix
