#pragma once
// Reads the content of a MaxiCode symbol from its 33 rows of 30 hexagonal modules: the 144
// six-bit codewords at their fixed places, Reed-Solomon correction of the primary message and of
// the two interleaved halves of the secondary message over GF(64), then the modes and code sets.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "barcode/Common/BitMatrix.h"

namespace barcode::maxicode {

constexpr int GRID_WIDTH = 30;
constexpr int GRID_HEIGHT = 33;
constexpr int CODEWORD_COUNT = 144;
constexpr int PRIMARY_CODEWORDS = 20; // the first codewords, the primary message with its check

struct TMaxiCodeContent {
    std::string text;               // UTF-8; modes 2 and 3 with the primary message placed into it
    int mode = 0;                   // 2..6
    bool enhanced = false;          // mode 5: enhanced error correction of the secondary message
    int structuredAppendIndex = -1; // 0-based
    int structuredAppendCount = 0;
    int errorsCorrected = 0;
    std::vector<uint8_t> codewords; // the 144 corrected codewords
    std::vector<int> unknownEcis;   // ECI values that name no character set (see TDecoderResult)
};

// The codeword index (0..143) times 6 plus the bit (0 = least significant) a module carries, or
// -1 for the bullseye area, the orientation modules and the unused places.
int moduleBit(int row, int column);

// The 144 codewords read from a grid 30 wide and 33 high (set = dark); nothing for another size.
std::optional<std::array<int, CODEWORD_COUNT>> gridCodewords(const TBitMatrix& grid);

// Only the primary message (the first 20 codewords): corrects it in place; false when it cannot be
// corrected or names no mode 2..6. A cheap test before the whole symbol is tried.
bool correctPrimary(std::array<int, CODEWORD_COUNT>& codewords);

// Nothing unless every Reed-Solomon block corrects within its capacity, the mode is 2..6 and the
// data are well formed.
std::optional<TMaxiCodeContent> decodeCodewords(std::array<int, CODEWORD_COUNT> codewords);
std::optional<TMaxiCodeContent> decodeGrid(const TBitMatrix& grid);
// The content of codewords taken as correct (no Reed-Solomon step): mode, primary message and data.
std::optional<TMaxiCodeContent> interpretCodewords(const std::array<int, CODEWORD_COUNT>& codewords);

} // namespace barcode::maxicode
