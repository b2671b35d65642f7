#pragma once
// Reads bit fields of 1 to 32 bits from a byte array, most significant bit first.

#include <algorithm>
#include <cstdint>
#include <span>

namespace barcode {

class TBitSource {
public:
    explicit TBitSource(std::span<const uint8_t> bytes)
        : FBytes(bytes), FBitCount(8 * static_cast<int>(bytes.size())) {}
    // Only the first `bitCount` bits (at most all of them), for data whose last unit is shorter
    // than a byte.
    TBitSource(std::span<const uint8_t> bytes, int bitCount)
        : FBytes(bytes), FBitCount(std::clamp(bitCount, 0, 8 * static_cast<int>(bytes.size()))) {}

    int available() const { return FBitCount - 8 * ByteOffset - BitOffset; }
    // Raises an argument error "<numBits>numBits" for a bad width or too few bits left.
    int32_t readBits(int numBits);

    int BitOffset = 0;  // bits consumed in the current byte
    int ByteOffset = 0; // index of the current byte

private:
    std::span<const uint8_t> FBytes;
    int FBitCount;
};

} // namespace barcode
