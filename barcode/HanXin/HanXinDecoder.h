#pragma once
// Reads a sampled Han Xin module grid: the function information (version, error-correction level,
// data mask), the codewords with their errors corrected, and the text their modes hold.

#include <cstdint>
#include <optional>
#include <span>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Model/DecoderResult.h"

namespace barcode::hanxin {

struct TFunctionInfo {
    int version = 0;
    int ecLevel = 0;  // 1 to 4
    int mask = 0;     // 0 (none) to 3
    int distance = 0; // bits that differ from the nearest valid function information, both copies
};

// The function information of a grid whose side is a Han Xin size, from the copy or copies that
// agree best with a valid one; nothing when neither is close to one of the grid's version.
std::optional<TFunctionInfo> readFunctionInfo(const TBitMatrix& grid);

// The 28 bits of one copy of the function information (version, level, mask and their
// Reed-Solomon check bits over GF(16)), bit 0 the most significant.
uint32_t functionInfoBits(int version, int ecLevel, int mask);

// Whether the data mask inverts module (x, y).
bool masked(int mask, int x, int y);

// The text of the data codewords; nothing for a malformed bit stream.
std::optional<TDecoderResult> decodeData(std::span<const uint8_t> data, int ecLevel);

// The symbol in a grid as it reads (finders at the top left, top right and bottom right, the odd
// one at the bottom left); nothing when it does not read.
std::optional<TDecoderResult> decodeGrid(const TBitMatrix& grid);

} // namespace barcode::hanxin
