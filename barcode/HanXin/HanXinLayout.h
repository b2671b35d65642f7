#pragma once
// Where things lie in a Han Xin symbol of a version (1 to 84, 23 to 189 modules a side): the four
// finder patterns with their separators, the two copies of the function information, the
// alignment lines and the small alignment marks on the edges of the larger versions, and the data
// modules in the order they are filled (row by row, from the top left); and how the codewords
// are split into Reed-Solomon blocks at each error-correction level.

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "barcode/Common/BitMatrix.h"

namespace barcode::hanxin {

constexpr int MIN_VERSION = 1;
constexpr int MAX_VERSION = 84;
constexpr int FUNCTION_INFO_BITS = 34;

constexpr int dimensionOf(int version) { return 21 + 2 * version; }
// The version of a side length; nothing for a length no version has.
std::optional<int> versionOf(int dimension);

// Blocks of one size: `count` blocks of `dataCodewords` data and `eccCodewords` error correction.
struct TBlockGroup {
    int count = 0;
    int dataCodewords = 0;
    int eccCodewords = 0;
};

// The block groups of a version at an error-correction level (1 to 4); empty outside the range.
std::span<const TBlockGroup> blockGroups(int version, int ecLevel);
// The codewords the blocks hold together (data and error correction).
int totalCodewords(int version);
int dataCodewords(int version, int ecLevel);

// The function modules of a version (set: not data).
TBitMatrix functionModules(int version);

// The modules (x, y) of the two copies of the function information, bit 0 first.
using TInfoPositions = std::array<std::pair<int, int>, FUNCTION_INFO_BITS>;
std::array<TInfoPositions, 2> functionInfoPositions(int dimension);

} // namespace barcode::hanxin
