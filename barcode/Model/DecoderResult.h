#pragma once
// What a two-dimensional symbol decoder returns.

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "barcode/Model/ByteSegments.h"

namespace barcode {

struct TDecoderResult {
    IByteSegments ByteSegments;
    std::string ECLevel;
    int Erasures = 0;
    int ErrorsCorrected = 0;
    std::any Other; // decoder-specific extra information
    std::vector<uint8_t> RawBytes;
    int StructuredAppendParity = -1;
    int StructuredAppendSequenceNumber = -1;
    std::string Text;
    // FNC1 in first position: the text holds GS1 element strings (after a leading GS, if any).
    bool Gs1 = false;
    // ECI values of the content that name no character set; the bytes after them are in the text
    // one character a byte.
    std::vector<int> UnknownEcis;

    // Raises "Text or rawbytes cannot be nil or empty" when both are empty.
    TDecoderResult(std::vector<uint8_t> rawBytes, std::string text, IByteSegments byteSegments, std::string ecLevel,
                   int saSequence = -1, int saParity = -1);

    bool structuredAppend() const { return StructuredAppendParity >= 0 && StructuredAppendSequenceNumber >= 0; }
};

} // namespace barcode
