/*
 * Builds a decoder result by moving the arguments into its members, and refuses one that has
 * neither raw bytes nor text.
 */
#include "barcode/Model/DecoderResult.h"

#include "barcode/Common/Exceptions.h"

namespace barcode {

TDecoderResult::TDecoderResult(std::vector<uint8_t> rawBytes, std::string text, IByteSegments byteSegments,
                               std::string ecLevel, int saSequence, int saParity)
    : ByteSegments(std::move(byteSegments)), ECLevel(std::move(ecLevel)), RawBytes(std::move(rawBytes)),
      StructuredAppendParity(saParity), StructuredAppendSequenceNumber(saSequence), Text(std::move(text)) {
    // Tests the members, because the parameters have been moved from by now.
    if (RawBytes.empty() && Text.empty()) throw EArgumentError("Text or rawbytes cannot be nil or empty");
}

} // namespace barcode
