#pragma once
// Reads a fuzz input front to back: a few leading bytes choose parameters, the rest is the
// payload. Reading past the end gives zeros, so every input is usable.

#include <cstddef>
#include <cstdint>
#include <span>

namespace barcode::fuzz {

class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : FData(data, size) {}

    uint8_t byte() { return FPosition < FData.size() ? FData[FPosition++] : 0; }
    // Two bytes, most significant first.
    int word() {
        const int high = byte();
        return high << 8 | byte();
    }
    std::span<const uint8_t> rest() const { return FData.subspan(FPosition); }

private:
    std::span<const uint8_t> FData;
    size_t FPosition = 0;
};

} // namespace barcode::fuzz
