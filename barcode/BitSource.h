#pragma once
// Reads bit fields of 1 to 32 bits from a byte array, most significant bit first.

#include <cstdint>
#include <span>

namespace barcode {

class TBitSource {
public:
    explicit TBitSource(std::span<const uint8_t> bytes) : FBytes(bytes) {}

    int available() const { return 8 * (static_cast<int>(FBytes.size()) - ByteOffset) - BitOffset; }
    // Raises an argument error "<numBits>numBits" for a bad width or too few bits left.
    int32_t readBits(int numBits);

    int BitOffset = 0;  // bits consumed in the current byte
    int ByteOffset = 0; // index of the current byte

private:
    std::span<const uint8_t> FBytes;
};

} // namespace barcode
