#pragma once
// Rows of bar-height postal bars in a black-and-white view: the dark shapes of the view, those
// shaped like bars, chains of them at an even pitch, and each bar's reach above and below the
// row's middle line sorted into two or four heights.

#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"
#include "barcode/Postal/PostalDecoder.h"

namespace barcode::postal {

// Fewer bars make no postal code (the shortest, a five-digit POSTNET, has 32; a Royal Mail code
// with a short postcode 22).
constexpr int MIN_BARS = 22;
// More make none either.
constexpr int MAX_BARS = 210;

// One chain of bars, each classified with the row's own up (the left-hand side of the direction
// from the first bar to the last): full, ascender, descender or tracker. A two-height row has full
// bars and short ones standing on its baseline (descenders), or, seen from the other side, full
// bars and ascenders.
struct TBarRow {
    std::vector<TBar> bars;
    TResultPoint first, last; // the middle of the first and the last bar
};

// Every chain of at least MIN_BARS bars of one width at an even pitch whose heights sort cleanly;
// cheap when the view holds few bar-shaped shapes.
std::vector<TBarRow> findBarRows(const TBitMatrix& bits);

} // namespace barcode::postal
