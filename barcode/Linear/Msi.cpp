/*
 * Finds an MSI symbol in a row's runs and, separately, judges the check digits of a digit string.
 * readMsi tries each bar that has enough light before it; readFrom decodes bits by comparing each
 * bar with the space after it, noting the implied narrow and wide marks, and only then tests those
 * marks and the quiet zones over the whole symbol. Check digits play no part in whether a symbol
 * is found; that is left to the caller through msiCheckValid.
 */
#include "barcode/Linear/Msi.h"

#include <string>

namespace barcode::linear {

namespace {

constexpr double QUIET_MODULES = 6.0;
constexpr size_t MAX_DIGITS = 60;
constexpr size_t MIN_DIGITS = 2;

bool mod10Valid(std::string_view digits) {
    if (digits.size() < 2) return false;
    int sum = 0;
    for (size_t i = 0; i + 1 < digits.size(); ++i) {
        int d = digits[digits.size() - 2 - i] - '0';
        // Doubling starts next to the check digit, and taking 9 off adds the digits of a two-digit
        // product. For "12344" the sum is 8 + 3 + 4 + 1 = 16, so the check is 4.
        if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return (10 - sum % 10) % 10 == digits.back() - '0';
}

// The modulo 11 check of the data with weights 2..maxWeight from the right.
int mod11Of(std::string_view data, int maxWeight) {
    int sum = 0;
    // The weights start again at 2 after maxWeight. For "1234" the sum is 8 + 9 + 8 + 5 = 30,
    // which gives check 3.
    for (size_t i = 0; i < data.size(); ++i)
        sum += (data[data.size() - 1 - i] - '0') * (static_cast<int>(i) % (maxWeight - 1) + 2);
    return (11 - sum % 11) % 11;
}

bool mod11Valid(std::string_view digits, int maxWeight) {
    if (digits.size() >= 2 && mod11Of(digits.substr(0, digits.size() - 1), maxWeight) == digits.back() - '0')
        return true;
    // A check of 10 never equals a single digit, so it is looked for here as two characters.
    return digits.size() >= 3 && digits.substr(digits.size() - 2) == "10" &&
           mod11Of(digits.substr(0, digits.size() - 2), maxWeight) == 10;
}

// The symbol whose start bit begins at bar `first`, or nothing.
std::optional<TLinearRead> readFrom(const TRuns& runs, size_t first, std::vector<uint8_t>& wide) {
    const std::vector<int>& w = runs.widths;
    if (first + 2 >= w.size() || w[first] <= w[first + 1]) return std::nullopt; // the start bit 1
    const double narrow = std::min(w[first + 1], w[first]);
    wide.assign({1, 0});
    TLinearRead read;
    read.first = first;
    for (size_t at = first + 2;;) {
        // The stop (a 0 bit and a narrow bar) is followed by the quiet zone.
        if (at + 3 >= w.size()) return std::nullopt;
        // The module is not known yet, so this is a loose test: 4 times the start bit's space. It
        // comes before the digit limit so that a symbol of exactly MAX_DIGITS digits can still
        // end.
        if (w[at + 3] >= QUIET_MODULES * narrow / 1.5 && w[at] < w[at + 1]) {
            wide.insert(wide.end(), {0, 1, 0});
            read.last = at + 2;
            break;
        }
        if (at + 8 > w.size() || read.text.size() >= MAX_DIGITS) return std::nullopt;
        int digit = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Comparing neighbours needs no width threshold; an equal pair counts as 0 and is left
            // for twoWidthsFit to judge.
            const bool one = w[at + 2 * k] > w[at + 2 * k + 1];
            digit = digit * 2 + (one ? 1 : 0);
            wide.insert(wide.end(), {static_cast<uint8_t>(one ? 1 : 0), static_cast<uint8_t>(one ? 0 : 1)});
        }
        // Four bits reach 15, but only 0 to 9 are digits.
        if (digit > 9) return std::nullopt;
        read.text.push_back(static_cast<char>('0' + digit));
        at += 8;
    }
    if (read.text.size() < MIN_DIGITS) return std::nullopt;
    double module = 0;
    const std::span<const int> elements(w.data() + first, read.last - first + 1);
    if (!twoWidthsFit(elements, wide, {1.6, 3.2, 0.1}, module)) return std::nullopt;
    if (!quietZones(runs, first, read.last, module, QUIET_MODULES)) return std::nullopt;
    return read;
}

} // namespace

bool msiCheckValid(std::string_view digits) {
    return mod10Valid(digits) || mod11Valid(digits, 7) || mod11Valid(digits, 9);
}

std::optional<TLinearRead> readMsi(const TRuns& runs) {
    std::vector<uint8_t> wide;
    const std::vector<int>& w = runs.widths;
    for (size_t first = 1; first + 2 < w.size(); first += 2) {
        // The start bar is wide, so at a ratio of 2 this asks for 6 modules.
        if (w[first - 1] < 3 * w[first]) continue; // the quiet zone first
        if (std::optional<TLinearRead> read = readFrom(runs, first, wide)) return read;
    }
    return std::nullopt;
}

} // namespace barcode::linear
