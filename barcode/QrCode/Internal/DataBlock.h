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
        : FCodewords(std::move(codewords)), FNumDataCodewords(numDataCodewords) {}

    std::vector<uint8_t>& codewords() { return FCodewords; }
    const std::vector<uint8_t>& codewords() const { return FCodewords; }
    int numDataCodewords() const { return FNumDataCodewords; }

    // Undoes the interleaving of the blocks in the symbol's codeword stream. Raises EArgumentError
    // "Invalid arguments" when the stream does not hold exactly the version's codewords.
    static std::vector<TDataBlock> getDataBlocks(std::span<const uint8_t> rawCodewords, const TVersion& version,
                                                 const TErrorCorrectionLevel& ecLevel);

private:
    std::vector<uint8_t> FCodewords;
    int FNumDataCodewords;
};

} // namespace barcode::qrcode
