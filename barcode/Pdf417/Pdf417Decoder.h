#pragma once
// PDF417 and MicroPDF417 codewords to text: error correction over the prime field of 929 elements,
// then the data codewords through text, byte and numeric compaction, character-set designators and
// the Macro control block.

#include <optional>
#include <vector>

#include "barcode/Model/DecoderResult.h"
#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::pdf417 {

struct TPdf417Content {
    TDecoderResult decoded; // text, ECLevel "0".."8" (MicroPDF417: the share of check codewords, e.g. "25%")
    TSymbolDetails details; // structured append (Macro control block): index, count when known, file id
};

// Corrects `codewords` in place over GF(929) (erasures = indices whose value is unknown); false
// when the errors exceed what `ecCodewords` check codewords can correct. Two check codewords are
// kept in reserve for detection: 2 * errors + erasures <= ecCodewords - 2.
bool correctErrors(std::vector<int>& codewords, const std::vector<int>& erasures, int ecCodewords);

// Every codeword of one symbol in reading order (row by row, left to right, data columns only,
// no row indicators), error-correction codewords at the end. PDF417: codewords[0] is the symbol
// length descriptor. MicroPDF417 (`micro`): no length descriptor. Empty when uncorrectable or
// malformed; never raises for bad input.
std::optional<TPdf417Content> decodeCodewords(std::vector<int> codewords, const std::vector<int>& erasures,
                                              int ecCodewords, bool micro);

} // namespace barcode::pdf417
