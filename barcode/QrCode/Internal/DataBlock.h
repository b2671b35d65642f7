#pragma once
// One error-correction block of a QR symbol: its data codewords followed by its EC codewords.

#include <cstdint>
#include <span>
#include <vector>

#include "barcode/QrCode/Internal/ErrorCorrectionLevel.h"
#include "barcode/QrCode/Internal/Version.h"

namespace barcode::qrcode {

class TDataBlock {
public:
    TDataBlock(int numDataCodewords, std::vector<uint8_t> codewords)
        : Fcodewords(std::move(codewords)), FnumDataCodewords(numDataCodewords) {}

    std::vector<uint8_t>& codewords() { return Fcodewords; }
    const std::vector<uint8_t>& codewords() const { return Fcodewords; }
    int numDataCodewords() const { return FnumDataCodewords; }

    // Undoes the interleaving of the blocks in the symbol's codeword stream. Raises EArgumentError
    // "Invalid arguments" when the stream does not hold exactly the version's codewords.
    static std::vector<TDataBlock> getDataBlocks(std::span<const uint8_t> rawCodewords, const TVersion& version,
                                                 const TErrorCorrectionLevel& ecLevel);

private:
    std::vector<uint8_t> Fcodewords;
    int FnumDataCodewords;
};

} // namespace barcode::qrcode
