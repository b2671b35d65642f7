#include "barcode/Model/BitSource.h"

#include <algorithm>
#include <string>

#include "barcode/Common/Exceptions.h"

namespace barcode {

int32_t TBitSource::readBits(int numBits) {
    if (numBits < 1 || numBits > 32 || numBits > available()) throw EArgumentError(std::to_string(numBits) + "numBits");

    // Accumulate unsigned so that a 32-bit read never shifts into the sign bit.
    uint32_t result = 0;
    const auto byteAt = [this](int index) { return static_cast<uint32_t>(FBytes[static_cast<size_t>(index)]); };

    // Finish the partly consumed byte first.
    if (BitOffset > 0) {
        const int bitsLeft = 8 - BitOffset;
        const int toRead = std::min(numBits, bitsLeft);
        const int bitsToNotRead = bitsLeft - toRead;
        const uint32_t mask = (0xFFu >> (8 - toRead)) << bitsToNotRead;
        result = (byteAt(ByteOffset) & mask) >> bitsToNotRead;
        numBits -= toRead;
        BitOffset += toRead;
        if (BitOffset == 8) {
            BitOffset = 0;
            ++ByteOffset;
        }
    }

    // Whole bytes.
    if (numBits > 0) {
        while (numBits >= 8) {
            result = (result << 8) | byteAt(ByteOffset);
            ++ByteOffset;
            numBits -= 8;
        }
        // The leading bits of the next byte.
        if (numBits > 0) {
            const int bitsToNotRead = 8 - numBits;
            const uint32_t mask = (0xFFu >> bitsToNotRead) << bitsToNotRead;
            result = (result << numBits) | ((byteAt(ByteOffset) & mask) >> bitsToNotRead);
            BitOffset += numBits;
        }
    }
    return static_cast<int32_t>(result);
}

} // namespace barcode
