#pragma once
// The 32 sizes of a rectangular Micro QR symbol (rMQR): heights 7 to 17 and widths 27 to 139
// modules, their codeword counts, error-correction blocks, character-count widths, the modules
// its fixed patterns take, and the 18-bit format information that names size and EC level.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "barcode/Common/BitMatrix.h"

namespace barcode::rmqr {

// The blocks of one EC level: `numBlocks` blocks share `numDataCodewords` data codewords (the
// later blocks one more when they do not divide evenly), each with `ecPerBlock` EC codewords.
struct TRmqrBlocks {
    int numBlocks;
    int numDataCodewords;
    int ecPerBlock;
};

struct TRmqrVersion {
    int height;
    int width;
    int totalCodewords;
    TRmqrBlocks levelM;
    TRmqrBlocks levelH;
    std::array<int, 4> countBits; // numeric, alphanumeric, byte, kanji

    const TRmqrBlocks& blocks(bool highEc) const { return highEc ? levelH : levelM; }
};

inline constexpr int RMQR_VERSION_COUNT = 32;

// Versions are numbered 0 (R7x43) to 31 (R17x139); nothing outside that range.
const TRmqrVersion* rmqrVersion(int index);
// The version of a width x height symbol, or -1 when no version has that size.
int rmqrVersionIndex(int width, int height);
// Columns of the alignment patterns and the vertical timing lines between them.
std::span<const int> alignmentColumns(int width);

// Set bits mark the modules of fixed patterns and format information: every other module holds
// codeword bits. Width x height of the version.
TBitMatrix functionPatternMask(const TRmqrVersion& version);

// What the format information names.
struct TRmqrFormat {
    int versionIndex = 0;
    bool highEc = false;
    int errors = 0; // bit errors corrected in the copy that was used
};

// The 18 format bits (least significant first) as they sit, masked, next to the finder pattern
// (`nearFinder`) and next to the sub-finder (`nearSubFinder`). The copy closer to a valid word
// decides; nothing when neither is within three bits of one.
std::optional<TRmqrFormat> decodeFormat(uint32_t nearFinder, uint32_t nearSubFinder);

// The module (x, y) of format bit `bit` (0..17) of either copy in a width x height symbol.
struct TModule {
    int x;
    int y;
};
TModule formatModuleNearFinder(int bit);
TModule formatModuleNearSubFinder(int bit, int width, int height);

// The word that format information for these values has before masking, for tests.
uint32_t formatCodeword(int versionIndex, bool highEc);

} // namespace barcode::rmqr
