#include "barcode/ResultPoint.h"

#include <bit>
#include <cstdio>

namespace barcode {

namespace {
// The float's bit pattern with its bytes reversed (first stored byte most significant).
uint32_t byteReversedBits(float v) { return __builtin_bswap32(std::bit_cast<uint32_t>(v)); }

std::string formatGeneral(float v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", static_cast<double>(v));
    return buffer;
}
} // namespace

int32_t TResultPoint::GetHashCode() const {
    return static_cast<int32_t>(31u * byteReversedBits(Fx) + byteReversedBits(Fy));
}

std::string TResultPoint::ToString() const {
    std::string text = "(";
    text.append(formatGeneral(Fx)).append("),(").append(formatGeneral(Fy)).append(")");
    return text;
}

} // namespace barcode
