#include "barcode/Linear/TwoOfFive.h"

#include <array>
#include <span>
#include <string_view>

namespace barcode::linear {

namespace {

// Digits by their wide elements: weights 1, 2, 4, 7 and a parity element; 0 is 4 + 7.
constexpr std::array<uint8_t, 10> DIGIT_WIDE = {0b00110, 0b10001, 0b01001, 0b11000, 0b00101,
                                                0b10100, 0b01100, 0b00011, 0b10010, 0b01010};

// Light before the first bar and after the last, in narrow widths; zint draws ten.
constexpr double QUIET_MODULES = 7.0;
// Without a check digit, a few digits of this shape are met by chance in stripes and text.
constexpr size_t MIN_DIGITS = 3;
constexpr size_t MAX_DIGITS = 80;

struct TVariant {
    std::span<const uint8_t> start, stop; // wide flags of the start and stop patterns' elements
    bool barsOnly;                        // the digits' five elements are bars (else bars and spaces)
};

constexpr std::array<uint8_t, 6> INDUSTRIAL_START = {1, 0, 1, 0, 0, 0};
constexpr std::array<uint8_t, 5> INDUSTRIAL_STOP = {1, 0, 0, 0, 1};
constexpr std::array<uint8_t, 4> NARROW_START = {0, 0, 0, 0};
constexpr std::array<uint8_t, 3> WIDE_NARROW_STOP = {1, 0, 0};
constexpr std::array<uint8_t, 6> MATRIX_START = {1, 0, 0, 0, 0, 0};
constexpr std::array<uint8_t, 5> MATRIX_STOP = {1, 0, 0, 0, 0};

TVariant variantOf(TTwoOfFive v) {
    switch (v) {
    case TTwoOfFive::Industrial: return {INDUSTRIAL_START, INDUSTRIAL_STOP, true};
    case TTwoOfFive::Iata: return {NARROW_START, WIDE_NARROW_STOP, true};
    case TTwoOfFive::Matrix: return {MATRIX_START, MATRIX_STOP, false};
    case TTwoOfFive::Datalogic: return {NARROW_START, WIDE_NARROW_STOP, false};
    }
    return {NARROW_START, WIDE_NARROW_STOP, true};
}

// The symbol whose start pattern begins at bar `first`, or nothing.
std::optional<TLinearRead> readFrom(const TRuns& runs, size_t first, const TVariant& v, std::vector<uint8_t>& wide) {
    const std::vector<int>& w = runs.widths;
    const size_t digitElements = v.barsOnly ? 10 : 6;
    wide.assign(v.start.begin(), v.start.end());
    size_t at = first + v.start.size();
    // The narrowest element of the start pattern: the scale for the quiet zone test below.
    int narrow = w[first + 1];
    for (size_t i = first; i < at && i < w.size(); ++i)
        if (v.start[i - first] == 0) narrow = std::min(narrow, w[i]);
    if (at >= w.size() || narrow <= 0) return std::nullopt;
    TLinearRead read;
    read.first = first;
    while (true) {
        // The stop pattern is followed by the quiet zone; a digit by a narrow space and more bars.
        const size_t stopLast = at + v.stop.size() - 1;
        if (stopLast + 1 >= w.size()) return std::nullopt;
        if (w[stopLast + 1] >= QUIET_MODULES * narrow / 1.5) {
            wide.insert(wide.end(), v.stop.begin(), v.stop.end());
            read.last = stopLast;
            break;
        }
        if (at + digitElements > w.size() || read.text.size() >= MAX_DIGITS) return std::nullopt;
        std::array<int, 5> info{};
        for (size_t k = 0; k < 5; ++k) info[k] = w[at + (v.barsOnly ? 2 * k : k)];
        const std::optional<std::pair<int, int>> pair = twoWidest(info, 1.5);
        if (!pair) return std::nullopt;
        const auto word = static_cast<uint8_t>((1 << (4 - pair->first)) | (1 << (4 - pair->second)));
        const auto* digit = std::find(DIGIT_WIDE.begin(), DIGIT_WIDE.end(), word);
        if (digit == DIGIT_WIDE.end()) return std::nullopt; // 2 of 5 words are all digits but one
        read.text.push_back(static_cast<char>('0' + (digit - DIGIT_WIDE.begin())));
        const size_t base = wide.size();
        wide.resize(base + digitElements, 0);
        for (const int k : {pair->first, pair->second}) wide[base + static_cast<size_t>(v.barsOnly ? 2 * k : k)] = 1;
        at += digitElements;
    }
    if (read.text.size() < MIN_DIGITS) return std::nullopt;
    double module = 0;
    const std::span<const int> elements(w.data() + first, read.last - first + 1);
    if (!twoWidthsFit(elements, wide, {2.0, 3.6, 0.15}, module)) return std::nullopt;
    if (!quietZones(runs, first, read.last, module, QUIET_MODULES)) return std::nullopt;
    return read;
}

} // namespace

bool mod10CheckValid(std::string_view digits) {
    if (digits.size() < 2) return false;
    int sum = 0;
    for (size_t i = 0; i + 1 < digits.size(); ++i) {
        const int d = digits[digits.size() - 2 - i] - '0';
        sum += i % 2 == 0 ? 3 * d : d;
    }
    return (10 - sum % 10) % 10 == digits.back() - '0';
}

std::optional<TLinearRead> readTwoOfFive(const TRuns& runs, TTwoOfFive variant) {
    const TVariant v = variantOf(variant);
    std::vector<uint8_t> wide;
    const std::vector<int>& w = runs.widths;
    for (size_t first = 1; first + v.start.size() < w.size(); first += 2) {
        // A quiet zone first: wider than twice the first bar, whatever its kind.
        if (w[first - 1] < 2 * w[first]) continue;
        if (std::optional<TLinearRead> read = readFrom(runs, first, v, wide)) return read;
    }
    return std::nullopt;
}

} // namespace barcode::linear
