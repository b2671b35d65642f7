#include "barcode/Codabar/CodabarReader.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace barcode {

namespace {

constexpr int ELEMENTS = 7;

bool isWide(int word, size_t element) { return ((word >> (ELEMENTS - 1 - static_cast<int>(element))) & 1) != 0; }

// Width totals of one character (or of a few neighbouring ones) by kind of element.
struct TWidths {
    double narrowBar = 0, wideBar = 0, narrowSpace = 0, wideSpace = 0;
    int narrowBars = 0, wideBars = 0, narrowSpaces = 0, wideSpaces = 0;

    void add(std::span<const int> widths, int word) {
        for (size_t i = 0; i < ELEMENTS; ++i) {
            const double w = widths[i];
            const bool bar = i % 2 == 0;
            if (isWide(word, i)) {
                (bar ? wideBar : wideSpace) += w;
                ++(bar ? wideBars : wideSpaces);
            } else {
                (bar ? narrowBar : narrowSpace) += w;
                ++(bar ? narrowBars : narrowSpaces);
            }
        }
    }
    void add(const TWidths& o) {
        narrowBar += o.narrowBar, wideBar += o.wideBar, narrowSpace += o.narrowSpace, wideSpace += o.wideSpace;
        narrowBars += o.narrowBars, wideBars += o.wideBars, narrowSpaces += o.narrowSpaces, wideSpaces += o.wideSpaces;
    }
    // Every character has a narrow and a wide bar and a narrow space, so these means exist.
    double nb() const { return narrowBar / narrowBars; }
    double wb() const { return wideBar / wideBars; }
    double ns() const { return narrowSpace / narrowSpaces; }
    // The narrow width of the symbol: ink spread widens bars and narrows spaces alike, so their
    // mean is the printed narrow width.
    double narrow() const { return (nb() + ns()) / 2; }
};

} // namespace

int TCodabarReader::widthsToWord(std::span<const int, 7> widths) {
    int minBar = widths[0], maxBar = widths[0];
    for (size_t i = 2; i < ELEMENTS; i += 2) {
        minBar = std::min(minBar, widths[i]);
        maxBar = std::max(maxBar, widths[i]);
    }
    const int minSpace = std::min({widths[1], widths[3], widths[5]});
    const int64_t difference = int64_t{maxBar} - minBar;
    // A wide bar at least a third wider than a narrow one, and no empty element.
    if (minBar <= 0 || minSpace <= 0 || difference * 3 < minBar) return -1;
    int word = 0;
    for (size_t i = 0; i < ELEMENTS; ++i) {
        const int base = i % 2 == 0 ? minBar : minSpace;
        if ((int64_t{widths[i]} - base) * 2 > difference) word |= 1 << (ELEMENTS - 1 - static_cast<int>(i));
    }
    return word;
}

std::optional<char> TCodabarReader::wordToCharacter(int word) {
    // Every seven-bit word's character, 0 for none: looked up once per bar of every line.
    static constexpr std::array<char, 128> CHARACTERS = [] {
        std::array<char, 128> characters{};
        for (size_t i = 0; i < CODABAR_ENCODINGS.size(); ++i)
            characters[static_cast<size_t>(CODABAR_ENCODINGS[i])] = CODABAR_ALPHABET[i];
        return characters;
    }();
    if (word < 0 || word >= static_cast<int>(CHARACTERS.size())) return std::nullopt;
    const char character = CHARACTERS[static_cast<size_t>(word)];
    if (character == 0) return std::nullopt;
    return character;
}

bool TCodabarReader::readSymbol(size_t first) {
    FCharacters.clear();
    for (size_t run = first; run + ELEMENTS <= FRuns.size(); run += ELEMENTS + 1) {
        const int word = widthsToWord(std::span<const int, 7>(FRuns.data() + run, ELEMENTS));
        const std::optional<char> value = wordToCharacter(word);
        if (!value) return false;
        const bool startStop = *value >= 'A';
        if (FCharacters.empty() && !startStop) return false;
        FCharacters.push_back({run, word, *value});
        if (startStop && FCharacters.size() > 1) return true;
        if (FCharacters.size() >= static_cast<size_t>(MAX_CHARACTERS)) return false;
    }
    return false;
}

bool TCodabarReader::consistent() const {
    const size_t count = FCharacters.size();
    std::vector<TWidths> own(count);
    for (size_t c = 0; c < count; ++c)
        own[c].add(std::span<const int>(FRuns.data() + FCharacters[c].run, ELEMENTS), FCharacters[c].word);

    double smallest = own[0].narrow(), largest = smallest;
    for (size_t c = 0; c < count; ++c) {
        const double narrow = own[c].narrow();
        if (!(narrow > 0)) return false;
        smallest = std::min(smallest, narrow);
        largest = std::max(largest, narrow);
        // The size changes slowly along the symbol (a picture taken at a slant), never by leaps.
        if (c > 0) {
            const double ratio = narrow / own[c - 1].narrow();
            if (ratio < 0.7 || ratio > 1.0 / 0.7) return false;
        }

        // The sizes around this character: it and its neighbours.
        TWidths local = own[c];
        if (c > 0) local.add(own[c - 1]);
        if (c + 1 < count) local.add(own[c + 1]);
        const double nb = local.nb(), wb = local.wb(), ns = local.ns();
        const double difference = wb - nb;
        const double module = local.narrow();
        // Wide elements two to three narrow ones wide, with room for blur and print.
        if (!(difference >= 0.5 * module && difference <= 3.5 * module)) return false;
        double ws = ns + difference;
        if (local.wideSpaces > 0) {
            ws = local.wideSpace / local.wideSpaces;
            if (!(ws - ns >= 0.5 * difference && ws - ns <= 2.0 * difference)) return false;
        }
        // Every element on its side of the middle of the local narrow and wide sizes.
        const double barSplit = (nb + wb) / 2, spaceSplit = (ns + ws) / 2;
        for (size_t i = 0; i < ELEMENTS; ++i) {
            const double w = FRuns[FCharacters[c].run + i];
            const double split = i % 2 == 0 ? barSplit : spaceSplit;
            if (isWide(FCharacters[c].word, i) ? w <= split : w >= split) return false;
        }

        const double widest = std::max(wb, ws);
        // The gap to the next character is a space no wider than a wide element by a margin.
        if (c + 1 < count && FRuns[FCharacters[c].run + ELEMENTS] > 1.5 * widest) return false;
        // Light before the start and after the stop: wider than any gap, and five narrow widths.
        const double quiet = std::max(5 * module, 1.5 * widest);
        if (c == 0 && !(FRuns[FCharacters[c].run - 1] >= quiet)) return false;
        if (c + 1 == count) {
            const size_t after = FCharacters[c].run + ELEMENTS;
            if (after >= FRuns.size() || !(FRuns[after] >= quiet)) return false;
        }
    }
    // One narrow width for the whole symbol, up to the slant of a picture taken at an angle.
    return largest <= 2 * smallest;
}

std::unique_ptr<TReadResult> TCodabarReader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    splitRuns(row, FRuns, FOffsets);
    FOffsets.push_back(row.size());

    // Bars are the odd runs; each may open a start character.
    for (size_t first = 1; first + ELEMENTS <= FRuns.size(); first += 2) {
        if (!readSymbol(first)) continue;
        if (FCharacters.size() < static_cast<size_t>(FMinDataCharacters) + 2 || !consistent()) continue;

        std::string text;
        const bool keepStartStop = hasHint(hints, TDecodeHintType::RETURN_CODABAR_START_END);
        for (size_t c = 0; c < FCharacters.size(); ++c)
            if (keepStartStop || (c > 0 && c + 1 < FCharacters.size())) text.push_back(FCharacters[c].value);

        const auto centre = [&](const TCharacter& character) {
            return static_cast<float>(FOffsets[character.run] + FOffsets[character.run + ELEMENTS]) / 2.0f;
        };
        const auto y = static_cast<float>(rowNumber);
        return std::make_unique<TReadResult>(
            std::move(text), std::vector<uint8_t>{},
            std::vector<TResultPoint>{{centre(FCharacters.front()), y}, {centre(FCharacters.back()), y}},
            TBarcodeFormat::CODABAR);
    }
    return nullptr;
}

} // namespace barcode
