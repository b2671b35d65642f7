#include "barcode/OneD/Code93Reader.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "barcode/Common/Unicode.h"

namespace barcode {

namespace {

int sum(std::span<const int> values) { return std::accumulate(values.begin(), values.end(), 0); }

} // namespace

TCode93Reader::TCode93Reader() { decodeRowResult.reserve(20); }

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
        if ((scaled & 0xFF) > 0x7F) ++modules;
        if (modules < 1 || modules > 4) return -1;
        for (int64_t j = 0; j < modules; ++j) word = (word << 1) | (i % 2 == 0 ? 1 : 0);
    }
    return word;
}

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

std::string TCode93Reader::expandFullAscii(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c < 'a' || c > 'd') {
            decoded.push_back(c);
            continue;
        }
        if (i + 1 >= text.size()) return {};
        const char next = text[++i];
        int decodedChar = -1;
        switch (c) {
        case 'd': // (+): lower-case letters
            if (next >= 'A' && next <= 'Z') decodedChar = next + 32;
            break;
        case 'a': // ($): control characters 1 .. 26
            if (next >= 'A' && next <= 'Z') decodedChar = next - 64;
            break;
        case 'b': // (%): the remaining controls and punctuation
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
        case 'c': // (/): punctuation "!" .. "/" and ":"
            if (next >= 'A' && next <= 'O') {
                decodedChar = next - 32;
            } else if (next == 'Z') {
                decodedChar = ':';
            }
            break;
        }
        if (decodedChar < 0) return {};
        appendCodePoint(decoded, static_cast<uint32_t>(decodedChar));
    }
    return decoded;
}

std::optional<std::array<int, 2>> TCode93Reader::locateStartCharacter(const TBitArray& row) {
    const int width = row.Size();
    const int rowOffset = row.getNextSet(0);
    counters.fill(0);
    if (rowOffset >= width) return std::nullopt;

    const int patternLength = static_cast<int>(counters.size());
    int position = 0;
    int patternStart = rowOffset;
    bool isWhite = false;
    for (int i = rowOffset; i < width; ++i) {
        if (row.GetBit(i) != isWhite) {
            ++counters[static_cast<size_t>(position)];
            continue;
        }
        if (position == patternLength - 1) {
            if (widthsToModules(counters) == CODE93_START_STOP_WORD) return std::array<int, 2>{patternStart, i};
            // Slide the window by one bar-space pair.
            patternStart += counters[0] + counters[1];
            std::copy(counters.begin() + 2, counters.end(), counters.begin());
            counters[static_cast<size_t>(patternLength - 2)] = 0;
            counters[static_cast<size_t>(patternLength - 1)] = 0;
            --position;
        } else {
            ++position;
        }
        counters[static_cast<size_t>(position)] = 1;
        isWhite = !isWhite;
    }
    return std::nullopt;
}

std::unique_ptr<TReadResult> TCode93Reader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    counters.fill(0);
    decodeRowResult.clear();
    const auto start = locateStartCharacter(row);
    if (!start) return nullptr;

    // Skip the gap after the start character.
    int nextStart = row.getNextSet((*start)[1]);
    const int end = row.Size();

    int lastStart = 0;
    char decodedChar = 0;
    do {
        if (!recordPattern(row, nextStart, counters)) return nullptr;
        const int word = widthsToModules(counters);
        if (word < 0) return nullptr;
        const auto character = wordToCharacter(word);
        if (!character) return nullptr;
        decodedChar = *character;
        decodeRowResult.push_back(decodedChar);
        lastStart = nextStart;
        nextStart = row.getNextSet(nextStart + sum(counters));
    } while (decodedChar != '*');
    decodeRowResult.pop_back(); // the stop character

    const int lastPatternSize = sum(counters);
    // The stop character is followed by a dark termination bar.
    if (nextStart == end || !row.GetBit(nextStart)) return nullptr;

    if (decodeRowResult.size() < 2) return nullptr;
    if (!verifyCheckCharacters(decodeRowResult)) return nullptr;
    decodeRowResult.resize(decodeRowResult.size() - 2);

    std::string resultString = expandFullAscii(decodeRowResult);
    if (resultString.empty()) return nullptr;

    const auto y = static_cast<float>(rowNumber);
    const TResultPoint left(static_cast<float>(((*start)[0] + (*start)[1]) / 2), y);
    const TResultPoint right(static_cast<float>(lastStart + lastPatternSize / 2), y);
    if (const TResultPointCallback* callback = resultPointCallback(hints)) {
        (*callback)(left);
        (*callback)(right);
    }
    return std::make_unique<TReadResult>(std::move(resultString), std::vector<uint8_t>{},
                                         std::vector<TResultPoint>{left, right}, TBarcodeFormat::CODE_93);
}

} // namespace barcode
