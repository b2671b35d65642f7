#pragma once
// Reads the text of a located Aztec symbol: the data spiral from its module grid, Reed-Solomon
// correction of the codewords, bit unstuffing, then the character modes to UTF-8 text.

#include <cstdint>
#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Model/DecoderResult.h"
#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::aztec {

// The decoded text and what the symbol says of itself: layers, compact, structured append
// (index, count, id), rune.
struct TAztecContent {
    TDecoderResult decoded;
    TSymbolDetails details;
};

// A located symbol: its modules upright as printed (orientation marks in their places, not
// mirrored), set = dark, bits.width() == bits.height() == the symbol's side in modules (compact:
// 11 + 4 * layers; full-range: the full size with its reference grid lines); layers and data
// codewords from the mode message.
struct TAztecSymbol {
    TBitMatrix bits;
    bool compact = false;
    int layers = 0;
    int dataCodewords = 0;
    bool readerInit = false; // the symbol programs the reader
};

// Modules per side of a symbol; 0 for a layer count the symbol kind does not have.
int symbolSide(bool compact, int layers);

// What the mode message's count field (data codewords less one: 6 bits compact, 11 bits full-range)
// says. A symbol that programs the reader sets the field's top bit, which no real count reaches in
// the symbols that may program it: compact ones of one layer and full-range ones of up to 22.
struct TDataCount {
    int dataCodewords = 0;
    bool readerInit = false;
};
TDataCount dataCountOf(bool compact, int layers, int countField);

// Empty when uncorrectable or malformed; never raises.
std::optional<TAztecContent> decodeSymbol(const TAztecSymbol& symbol);

// Corrected, unstuffed data bits (one per byte, 0 or 1) to content; for tests and fuzzing.
std::optional<TAztecContent> decodeBits(const std::vector<uint8_t>& bits);

// An Aztec rune 0..255: its value in decimal as text, details.rune = true, compact, layers 0.
TAztecContent runeContent(int value);

} // namespace barcode::aztec
