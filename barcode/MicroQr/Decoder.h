#pragma once
// Reads a sampled Micro QR module grid (M1-M4, 11 to 17 modules a side, finder at the top left):
// format information, unmasking, codeword placement, Reed-Solomon correction of the single block
// and the bit stream through the QR family's parser.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/DecoderResult.h"

namespace barcode::microqr {

// What one symbol number of the format information stands for.
struct TSymbolInfo {
    int version;         // 1-4 for M1-M4
    const char* ecLevel; // "L", "M", "Q"; empty for M1, which only detects errors
    int dataBits;        // data capacity; M1 and M3 end on a codeword of 4 bits
    int ecCodewords;
    int maxCorrections; // codewords the decoder may correct; the rest of the check guards against misreads

    int dimension() const { return 2 * version + 9; }
    int dataCodewords() const { return (dataBits + 7) / 8; }
};

// Indexed by the symbol number (0-7) of the format information.
inline constexpr std::array<TSymbolInfo, 8> SYMBOLS{{{1, "", 20, 2, 0},
                                                     {2, "L", 40, 5, 1},
                                                     {2, "M", 32, 6, 2},
                                                     {3, "L", 84, 6, 2},
                                                     {3, "M", 68, 8, 4},
                                                     {4, "L", 128, 8, 3},
                                                     {4, "M", 112, 10, 5},
                                                     {4, "Q", 80, 14, 7}}};

struct TFormat {
    int symbolNumber = 0; // index into SYMBOLS
    int mask = 0;         // 0-3
    int errors = 0;       // bits that differed from the nearest valid code
};

// The 15 format bits as read (masked, bit 14 first), matched against the 32 valid codes; nothing
// when no code is within `maxErrors` bits or two codes are equally near.
std::optional<TFormat> decodeFormat(int maskedBits, int maxErrors = 3);
// The 15 masked format bits of a symbol number and mask (for tests and checks).
int encodeFormat(int symbolNumber, int mask);
// The format bits of a grid, row 8 columns 1-8 then column 8 rows 7-1.
int readFormatBits(const TBitMatrix& grid);

// Whether the Micro QR mask pattern 0-3 inverts the module in row i, column j.
bool maskApplies(int mask, int i, int j);

// Decodes a dimension-square grid (x = column, y = row), also read transposed when it does not
// read as it is (a mirrored picture). Nothing for anything that does not read cleanly; never raises.
std::optional<TDecoderResult> decodeGrid(const TBitMatrix& grid, const THints* hints);

} // namespace barcode::microqr
