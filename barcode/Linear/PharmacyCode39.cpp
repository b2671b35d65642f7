#include "barcode/Linear/PharmacyCode39.h"

#include <algorithm>
#include <cstdint>

namespace barcode::linear {

namespace {
// Code 32's digits of base 32: no vowels.
constexpr std::string_view BASE32 = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

std::optional<std::string> code32Text(std::string_view code39Text) {
    if (code39Text.size() != 6) return std::nullopt;
    int64_t value = 0;
    for (const char c : code39Text) {
        const size_t digit = BASE32.find(c);
        if (digit == std::string_view::npos) return std::nullopt;
        value = value * 32 + static_cast<int64_t>(digit);
    }
    if (value >= 1000000000) return std::nullopt;
    std::string digits = std::to_string(value);
    digits.insert(0, 9 - digits.size(), '0');
    // The check digit: the eight digits, every second one doubled (its digits added), modulo 10.
    int sum = 0;
    for (size_t i = 0; i < 8; ++i) {
        const int d = digits[i] - '0';
        sum += i % 2 == 0 ? d : (2 * d) / 10 + (2 * d) % 10;
    }
    if (sum % 10 != digits[8] - '0') return std::nullopt;
    return "A" + digits;
}

std::optional<std::string> pznText(std::string_view code39Text) {
    if (code39Text.size() < 2 || code39Text[0] != '-') return std::nullopt;
    const std::string_view digits = code39Text.substr(1);
    if ((digits.size() != 7 && digits.size() != 8) || !allDigits(digits)) return std::nullopt;
    // The check digit: weights 1..7 over eight digits (2..7 over seven), modulo 11, never 10.
    const int firstWeight = digits.size() == 8 ? 1 : 2;
    int sum = 0;
    for (size_t i = 0; i + 1 < digits.size(); ++i) sum += (digits[i] - '0') * (firstWeight + static_cast<int>(i));
    if (sum % 11 == 10 || sum % 11 != digits.back() - '0') return std::nullopt;
    return "PZN-" + std::string(digits);
}

} // namespace barcode::linear
