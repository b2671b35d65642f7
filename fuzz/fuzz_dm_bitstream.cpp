// Data Matrix data codeword decoding (ASCII, C40, Text, X12, EDIFACT, Base 256), in the one-pass
// reading and in the full reading (FNC1, ECI, structured append), which must raise nothing.
// Input: the codewords.

#include <cstddef>
#include <cstdint>
#include <span>

#include "barcode/Datamatrix/Internal/DecodedBitStreamParser.h"
#include "barcode/Common/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> codewords(data, size);
    try {
        const auto result = barcode::datamatrix::TDecodedBitStreamParser::decode(codewords);
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // The documented errors that end a scan.
    }
    const barcode::datamatrix::TFullReading full;
    const auto result = barcode::datamatrix::TDecodedBitStreamParser::decode(codewords, &full);
    (void)result;
    return 0;
}
