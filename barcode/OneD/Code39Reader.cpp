#include "barcode/OneD/Code39Reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "barcode/Common/Unicode.h"

namespace barcode {

namespace {

// The characters in the order of their check values (0 .. 42); the asterisk has none.
constexpr std::string_view CHECK_DIGIT_STRING = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

} // namespace

TCode39Reader::TCode39Reader(bool usingCheckDigit, bool extendedMode)
    : FUsingCheckDigit(usingCheckDigit), FExtendedMode(extendedMode) {
    FDecodeRowResult.reserve(20);
}

int TCode39Reader::widthsToWord(std::span<const int> counters) {
    const size_t n = counters.size();
    if (n < 4 || n > 30) return -1;
    // Raising the narrow/wide threshold through the widths present, from the narrowest, the first
    // threshold that leaves at most three elements wider decides. Exactly three are left only when
    // that threshold is the fourth-widest width and the third-widest is wider still; so find the
    // four widest in one pass instead of trying every threshold. Fewer than four elements never
    // leave exactly three wider than the narrowest.
    std::array<int, 4> widest{INT_MIN, INT_MIN, INT_MIN, INT_MIN}; // descending
    for (const int counter : counters) {
        if (counter <= widest[3]) continue;
        size_t k = 3;
        while (k > 0 && counter > widest[k - 1]) {
            widest[k] = widest[k - 1];
            --k;
        }
        widest[k] = counter;
    }
    const int threshold = widest[3];
    // Thresholds are positive widths only, and equal third and fourth widths skip from four wide
    // elements to two.
    if (threshold <= 0 || widest[2] == threshold) return -1;

    int word = 0;
    const int64_t wideTotal = int64_t{widest[0]} + widest[1] + widest[2];
    for (size_t i = 0; i < n; ++i) {
        if (counters[i] > threshold) word |= 1 << (n - 1 - i);
    }
    // No wide element may be as wide as the other two together.
    if (int64_t{widest[0]} * 2 >= wideTotal) return -1;
    return word;
}

bool TCode39Reader::isStartStopWord(std::span<const int, 9> counters) {
    constexpr size_t n = decltype(counters)::extent;
    // The word holds exactly the elements wider than the widest of the others (which must be a
    // positive width), and the widest of them is narrower than the three together.
    int wideMin = INT_MAX, wideMax = 0, narrowMax = 0;
    int64_t wideTotal = 0;
    for (size_t i = 0; i < n; ++i) {
        const int counter = counters[i];
        if (((START_STOP_WORD >> (n - 1 - i)) & 1) != 0) {
            wideMin = std::min(wideMin, counter);
            wideMax = std::max(wideMax, counter);
            wideTotal += counter;
        } else {
            narrowMax = std::max(narrowMax, counter);
        }
    }
    return narrowMax > 0 && wideMin > narrowMax && int64_t{wideMax} * 2 < wideTotal;
}

std::optional<char> TCode39Reader::wordToCharacter(int word) {
    for (size_t i = 0; i < CODE39_ENCODINGS.size(); ++i) {
        if (CODE39_ENCODINGS[i] == word) return CODE39_ALPHABET[i];
    }
    return std::nullopt;
}

std::string TCode39Reader::expandFullAscii(std::string_view text) { return expandShiftPairs(text, "$%/+"); }

std::string TCode39Reader::expandShiftPairs(std::string_view text, std::string_view shifts) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t shift = shifts.find(text[i]);
        if (shift == std::string_view::npos) {
            decoded.push_back(text[i]);
            continue;
        }
        if (i + 1 >= text.size()) return {};
        const char next = text[++i];
        int decodedChar = -1;
        switch (shift) {
        case 0: // "$": control characters 1 .. 26
            if (next >= 'A' && next <= 'Z') decodedChar = next - 64;
            break;
        case 1: // "%": the remaining controls and punctuation
            if (next >= 'A' && next <= 'E') {
                decodedChar = next - 38;
            } else if (next >= 'F' && next <= 'J') {
                decodedChar = next - 11;
            } else if (next >= 'K' && next <= 'O') {
                decodedChar = next + 16;
            } else if (next >= 'P' && next <= 'T') {
                decodedChar = next + 43;
            } else if (next == 'U') {
                decodedChar = 0;
            } else if (next == 'V') {
                decodedChar = '@';
            } else if (next == 'W') {
                decodedChar = '`';
            }
            break;
        case 2: // "/": punctuation "!" .. "/" and ":"
            if (next >= 'A' && next <= 'O') {
                decodedChar = next - 32;
            } else if (next == 'Z') {
                decodedChar = ':';
            }
            break;
        default: // "+": lower-case letters
            if (next >= 'A' && next <= 'Z') decodedChar = next + 32;
            break;
        }
        if (decodedChar < 0) return {};
        appendCodePoint(decoded, static_cast<uint32_t>(decodedChar));
    }
    return decoded;
}

std::optional<TGuardRange> TCode39Reader::locateStartCharacter(const TBitArray& row) {
    return findPattern(row, 0, false, FCounters, [&](int, int) { return isStartStopWord(FCounters); });
}

std::unique_ptr<TReadResult> TCode39Reader::decodeRow(int rowNumber, const TBitArray& row, const THints* /*hints*/) {
    FDecodeRowResult.clear();
    const auto start = locateStartCharacter(row);
    if (!start) return nullptr;

    const auto stop =
        readToStopCharacter(row, (*start)[1], FCounters, FDecodeRowResult,
                            [](std::span<const int> widths) { return wordToCharacter(widthsToWord(widths)); });
    if (!stop) return nullptr;
    const auto [lastStart, nextStart] = *stop;

    // The space after the stop character must be at least half its width, unless it reaches the row's end.
    const int lastPatternSize = counterSum(FCounters);
    const int whiteSpaceAfterEnd = nextStart - lastStart - lastPatternSize;
    if (nextStart != row.size() && int64_t{whiteSpaceAfterEnd} * 2 < lastPatternSize) return nullptr;

    if (FUsingCheckDigit) {
        if (FDecodeRowResult.empty()) return nullptr;
        const size_t max = FDecodeRowResult.size() - 1;
        int total = 0;
        for (size_t i = 0; i < max; ++i) {
            total = (total + static_cast<int>(CHECK_DIGIT_STRING.find(FDecodeRowResult[i]))) % 43;
        }
        if (FDecodeRowResult[max] != CHECK_DIGIT_STRING[static_cast<size_t>(total)]) return nullptr;
        FDecodeRowResult.pop_back();
    }
    if (FDecodeRowResult.empty()) return nullptr;

    std::string resultString = FExtendedMode ? expandFullAscii(FDecodeRowResult) : FDecodeRowResult;
    if (resultString.empty()) return nullptr;

    const float left = static_cast<float>((*start)[0] + (*start)[1]) / 2.0f;
    const float right = static_cast<float>(lastStart) + static_cast<float>(lastPatternSize) / 2.0f;
    const auto y = static_cast<float>(rowNumber);
    return std::make_unique<TReadResult>(std::move(resultString), std::vector<uint8_t>{},
                                         std::vector<TResultPoint>{{left, y}, {right, y}}, TBarcodeFormat::CODE_39);
}

} // namespace barcode
