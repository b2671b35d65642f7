#pragma once
// Codabar: characters of seven elements (four bars, three spaces), each narrow or wide, with a
// light gap between characters; the data (digits and - $ : / . +) stands between a start and a
// stop character A-D. Without a check character, the read relies on every character's widths
// fitting the same narrow and wide sizes and on light quiet zones at both ends.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TCodabarReader : public TOneDReader {
public:
    static constexpr std::string_view CODABAR_ALPHABET = "0123456789-$:/.+ABCD";
    // One seven-bit word per character of the alphabet; bit 6 is the first element (a bar), a set bit is wide.
    static constexpr std::array<int, 20> CODABAR_ENCODINGS = {0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21,
                                                              0x24, 0x30, 0x48, 0x0c, 0x18, 0x45, 0x51,
                                                              0x54, 0x15, 0x1a, 0x29, 0x0b, 0x0e};
    // Fewer data characters are met by chance in regular patterns and printed text.
    static constexpr int MIN_DATA_CHARACTERS = 3;
    // No label holds more; the bound keeps the work per row small.
    static constexpr int MAX_CHARACTERS = 80;

    // Reads symbols of at least `minDataCharacters` data characters.
    explicit TCodabarReader(int minDataCharacters = MIN_DATA_CHARACTERS) : FMinDataCharacters(minDataCharacters) {}

    using IReader::decode;
    // The first symbol of the row read left to right; the text keeps its start and stop characters
    // when the hints hold RETURN_CODABAR_START_END.
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    // The narrow/wide word of one character's seven widths (bar first), judged from the character
    // alone: bars split at the middle of their narrowest and widest (every character has both), and
    // spaces are wide when they exceed the narrowest space by half that difference. -1 when the
    // bars hold no clear difference.
    static int widthsToWord(std::span<const int, 7> widths);
    // The character of a word, or nothing when the word is not in the table.
    static std::optional<char> wordToCharacter(int word);

private:
    int FMinDataCharacters;
    // One character found along the row: its first run and its word.
    struct TCharacter {
        size_t run = 0;
        int word = 0;
        char value = 0;
    };

    // The characters from a start character at run `first` to the stop character, or nothing.
    bool readSymbol(size_t first);
    // True when every character fits the narrow and wide sizes of its neighbourhood, the gaps are
    // narrow and both quiet zones light.
    bool consistent() const;

    std::vector<int> FRuns;    // run lengths of the row, light first (possibly empty), then alternating
    std::vector<int> FOffsets; // where each run starts
    std::vector<TCharacter> FCharacters;
};

} // namespace barcode
