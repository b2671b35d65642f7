// Data Matrix data codeword decoding (ASCII, C40, Text, X12, EDIFACT, Base 256). Input: the
// codewords.

#include <cstddef>
#include <cstdint>
#include <span>

#include "barcode/Datamatrix/Internal/DecodedBitStreamParser.h"
#include "barcode/Common/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto result = barcode::datamatrix::TDecodedBitStreamParser::decode(std::span<const uint8_t>(data, size));
        (void)result;
    } catch (const barcode::EBarcodeError&) {
        // The documented errors that end a scan.
    }
    return 0;
}
