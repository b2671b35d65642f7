/*
 * Decodes one row of Code 93 into text. decodeRow finds the start character, then reads on to the
 * stop character, with widthsToModules and wordToCharacter turning six run lengths into one
 * character. It goes on only if the termination bar is dark and both check characters agree, then
 * removes those two and expands the shift pairs. FCounters and FDecodeRowResult are scratch
 * members reused by each call, so one reader object must not decode two rows at once.
 */
#include "barcode/OneD/Code93Reader.h"

#include <array>
#include <cstdint>

#include "barcode/OneD/Code39Reader.h"

namespace barcode {

TCode93Reader::TCode93Reader() { FDecodeRowResult.reserve(20); }

int TCode93Reader::widthsToModules(std::span<const int> counters) {
    if (counters.size() != 6) return -1;
    int64_t total = 0;
    for (int counter : counters) total += counter;
    if (total <= 0) return -1;
    int word = 0;
    for (size_t i = 0; i < counters.size(); ++i) {
        if (counters[i] <= 0) return -1;
        // Fixed-point modules of a nine-module character, rounded half up.
        const int64_t scaled = (int64_t{counters[i]} * (int64_t{1} << FIXED_POINT_SHIFT) * 9) / total;
        int64_t modules = scaled >> FIXED_POINT_SHIFT;
        // The low eight bits are the fraction, so 128 or more rounds up. Widths 2 2 2 2 8 2 total
        // 18: a 2 scales to 256, one module, and the 8 to 1024, four modules, which gives the word
        // 101011110, or 350.
        if ((scaled & 0xFF) > 0x7F) ++modules;
        if (modules < 1 || modules > 4) return -1;
        // Even elements are bars and append ones. The rounded modules need not add up to nine, but
        // a longer word is at least 512 and a shorter one below 256, and the encoding table holds
        // neither.
        for (int64_t j = 0; j < modules; ++j) word = (word << 1) | (i % 2 == 0 ? 1 : 0);
    }
    return word;
}

bool TCode93Reader::isStartStopWord(std::span<const int> counters) {
    // Modules of the start/stop character's bars and spaces; its word has exactly these six runs.
    constexpr std::array<int64_t, 6> START_STOP_MODULES{1, 1, 1, 1, 4, 1};
    if (counters.size() != START_STOP_MODULES.size()) return false;
    int64_t total = 0;
    for (const int counter : counters) {
        if (counter <= 0) return false;
        total += counter;
    }
    // An element rounds to m modules when its fixed-point width, counter * 256 * 9 / total
    // truncated, lies in [256m - 128, 256m + 127]; compared here without dividing.
    constexpr int64_t ONE = int64_t{1} << FIXED_POINT_SHIFT, HALF = ONE / 2;
    for (size_t i = 0; i < counters.size(); ++i) {
        const int64_t scaledTotal = int64_t{counters[i]} * ONE * 9;
        const int64_t m = START_STOP_MODULES[i];
        // Both bounds are multiplied by the total instead of dividing the width. With a total of
        // 18, a one-module element of width 2 gives 4608, inside 2304 to 6911.
        if (scaledTotal < (ONE * m - HALF) * total || scaledTotal >= (ONE * m + HALF) * total) return false;
    }
    return true;
}

// The -1 of widthsToModules matches no encoding, so a bad width needs no separate test before this
// lookup.
std::optional<char> TCode93Reader::wordToCharacter(int word) {
    for (size_t i = 0; i < CODE93_ENCODINGS.size(); ++i) {
        if (CODE93_ENCODINGS[i] == word) return CODE93_ALPHABET[i];
    }
    return std::nullopt;
}

bool TCode93Reader::verifyOneCheckCharacter(std::string_view text, size_t checkPosition, int weightMax) {
    if (checkPosition >= text.size()) return false;
    int weight = 1;
    int total = 0;
    // Weights count from the character next to the check position leftwards and restart at 1 after
    // weightMax. For "AB" the sum is 11 * 1 + 10 * 2 = 31, so the check character is "V".
    for (size_t i = checkPosition; i-- > 0;) {
        const size_t value = CODE93_ALPHABET.find(text[i]);
        if (value == std::string_view::npos) return false;
        total = (total + weight * static_cast<int>(value)) % 47;
        if (++weight > weightMax) weight = 1;
    }
    return text[checkPosition] == CODE93_ALPHABET[static_cast<size_t>(total)];
}

bool TCode93Reader::verifyCheckCharacters(std::string_view text) {
    const size_t length = text.size();
    if (length < 2) return false;
    return verifyOneCheckCharacter(text, length - 2, 20) && verifyOneCheckCharacter(text, length - 1, 15);
}

// The shift characters ($), (%), (/) and (+) stand in the roles of Code 39's "$", "%", "/" and "+".
std::string TCode93Reader::expandFullAscii(std::string_view text) {
    return TCode39Reader::expandShiftPairs(text, "abcd");
}

std::optional<TGuardRange> TCode93Reader::locateStartCharacter(const TBitArray& row) {
    return findPattern(row, 0, false, FCounters, [&](int, int) { return isStartStopWord(FCounters); });
}

std::unique_ptr<TReadResult> TCode93Reader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    FDecodeRowResult.clear();
    const auto start = locateStartCharacter(row);
    if (!start) return nullptr;

    const auto stop =
        readToStopCharacter(row, (*start)[1], FCounters, FDecodeRowResult,
                            [](std::span<const int> widths) { return wordToCharacter(widthsToModules(widths)); });
    if (!stop) return nullptr;
    const auto [lastStart, nextStart] = *stop;

    // FCounters must still hold the stop character's widths here; their sum places its centre
    // below.
    const int lastPatternSize = counterSum(FCounters);
    // The stop character is followed by a dark termination bar.
    if (nextStart == row.size() || !row.getBit(nextStart)) return nullptr;

    if (FDecodeRowResult.size() < 2) return nullptr;
    if (!verifyCheckCharacters(FDecodeRowResult)) return nullptr;
    FDecodeRowResult.resize(FDecodeRowResult.size() - 2);

    std::string resultString = expandFullAscii(FDecodeRowResult);
    // Besides a bad shift pair, this catches a symbol without data: the text "00" passes both
    // checks and leaves nothing once they are removed.
    if (resultString.empty()) return nullptr;

    const auto y = static_cast<float>(rowNumber);
    // The points sit on whole pixels: the centre of the start pattern and of the stop pattern.
    const int leftCentre = ((*start)[0] + (*start)[1]) / 2, rightCentre = lastStart + lastPatternSize / 2;
    const TResultPoint left(static_cast<float>(leftCentre), y);
    const TResultPoint right(static_cast<float>(rightCentre), y);
    if (const TResultPointCallback* callback = resultPointCallback(hints)) {
        (*callback)(left);
        (*callback)(right);
    }
    return std::make_unique<TReadResult>(std::move(resultString), std::vector<uint8_t>{},
                                         std::vector<TResultPoint>{left, right}, TBarcodeFormat::CODE_93);
}

} // namespace barcode
