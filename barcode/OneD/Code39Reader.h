#pragma once
// Code 39: nine elements per character (five bars, four spaces, three of them wide) between
// two asterisks, with an optional modulo-43 check character and optional full-ASCII pairs.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TCode39Reader : public TOneDReader {
public:
    static constexpr std::string_view CODE39_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
    // One nine-bit word per character of the alphabet; bit 8 is the first element, a set bit is wide.
    static constexpr std::array<int, 44> CODE39_ENCODINGS = {
        52,  289, 97,  352, 49, 304, 112, 37, 292, 100, 265, 73,  328, 25,  280, 88,  13,  268, 76,  28,  259, 67,
        322, 19,  274, 82,  7,  262, 70,  22, 385, 193, 448, 145, 400, 208, 133, 388, 196, 148, 168, 162, 138, 42};
    static constexpr int START_STOP_WORD = 148;

    explicit TCode39Reader(bool usingCheckDigit = false, bool extendedMode = false);

    using IReader::decode;
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    // The nine-bit narrow/wide word of nine element widths, or -1 when they do not hold
    // exactly three clearly wide elements.
    static int widthsToWord(std::span<const int> counters);
    // widthsToWord(counters) == START_STOP_WORD, answered without classifying every element: the
    // start search asks this of every window along the row.
    static bool isStartStopWord(std::span<const int, 9> counters);
    // The character of a word, or nothing when the word is not in the table.
    static std::optional<char> wordToCharacter(int word);
    // Replaces the shift pairs of full-ASCII mode by the characters they stand for;
    // an empty text when a pair is incomplete or unknown.
    static std::string expandFullAscii(std::string_view text);
    // The same expansion with other shift characters, given in the roles of "$", "%", "/" and "+".
    static std::string expandShiftPairs(std::string_view text, std::string_view shifts);

private:
    // [start, end) of the first start character in the row.
    std::optional<TGuardRange> locateStartCharacter(const TBitArray& row);

    bool FUsingCheckDigit;
    bool FExtendedMode;
    std::array<int, 9> FCounters{};
    std::string FDecodeRowResult;
};

} // namespace barcode
