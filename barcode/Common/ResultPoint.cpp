#include "barcode/Common/ResultPoint.h"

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

int32_t TResultPoint::getHashCode() const {
    return static_cast<int32_t>(31u * byteReversedBits(FX) + byteReversedBits(FY));
}

std::string TResultPoint::toString() const {
    std::string text = "(";
    text.append(formatGeneral(FX)).append("),(").append(formatGeneral(FY)).append(")");
    return text;
}

} // namespace barcode
