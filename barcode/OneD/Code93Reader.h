#pragma once
// Code 93: six elements of one to four modules per nine-module character, two check characters
// (C and K) before the stop character, a termination bar, and full-ASCII shift characters.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TCode93Reader : public TOneDReader {
public:
    // "a" .. "d" stand for the shift characters ($), (%), (/) and (+); the index of a character is its value.
    static constexpr std::string_view CODE93_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";
    // One nine-bit module word per character of the alphabet; bit 8 is the first module, a set bit is dark.
    static constexpr std::array<int, 48> CODE93_ENCODINGS = {
        276, 328, 324, 322, 296, 292, 290, 336, 274, 266, 424, 420, 418, 404, 402, 394,
        360, 356, 354, 308, 282, 344, 332, 326, 300, 278, 436, 434, 428, 422, 406, 410,
        364, 358, 310, 314, 302, 468, 466, 458, 366, 374, 430, 294, 474, 470, 306, 350};
    static constexpr int CODE93_START_STOP_WORD = 350;

    TCode93Reader();

    using IReader::decode;
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    // The module word of six element widths, rounding each to whole modules of a nine-module
    // character; -1 when an element is not 1 to 4 modules wide.
    static int widthsToModules(std::span<const int> counters);
    // widthsToModules(counters) == CODE93_START_STOP_WORD without a division per element: the start
    // search asks this of every window along the row.
    static bool isStartStopWord(std::span<const int> counters);
    static std::optional<char> wordToCharacter(int word);
    // Both check characters (C over the data, K over the data and C) of a text that ends with them.
    static bool verifyCheckCharacters(std::string_view text);
    // Replaces the shift pairs by the characters they stand for; an empty text when a pair is
    // incomplete or unknown.
    static std::string expandFullAscii(std::string_view text);

private:
    std::optional<TGuardRange> locateStartCharacter(const TBitArray& row);
    static bool verifyOneCheckCharacter(std::string_view text, size_t checkPosition, int weightMax);

    std::array<int, 6> FCounters{};
    std::string FDecodeRowResult;
};

} // namespace barcode
