#pragma once
// From a line's grey samples to the rows the readers decode: two ways of telling bars from spaces,
// the stretches of a row that may hold a symbol, and the row operations the readers' passes need.

#include <array>
#include <cstdint>
#include <vector>

#include "barcode/Common/BitArray.h"

namespace barcode::linescan {

// Scratch space of the local threshold, kept from line to line.
struct TLocalScratch {
    std::vector<uint8_t> lows, highs;
    std::vector<int> thresholds, leftDistance, leftThreshold;
};

// The local threshold: the middle of the darkest and lightest level of the neighbouring blocks of
// samples; where they hold too little contrast (a quiet zone, or inside a wide bar), the line's own
// histogram threshold decides.
void binarizeLocal(const std::vector<uint8_t>& grey, int lineThreshold, TLocalScratch& scratch, TBitArray& row);

// The fast path's row threshold: the valley of the line's histogram, on neighbour-sharpened levels.
int histogramThreshold(const std::vector<uint8_t>& grey);
void binarizeSharpened(const std::vector<uint8_t>& grey, int blackPoint, TBitArray& row);

// The stretches of a line that may hold a symbol: enough bars and spaces in a row, none too wide,
// widened on both sides by room for quiet zones; [start, end) each, in order. With `shortBursts`,
// the stretches of SHORT_MIN_ELEMENTS or more that are too short for `bursts` go there: only the
// readers of symbols of a few bars read them.
void findBursts(const TBitArray& row, std::vector<std::array<int, 2>>& bursts,
                std::vector<std::array<int, 2>>* shortBursts = nullptr);
// The fewest bars and spaces of a short stretch: the four bars of the shortest Pharmacode.
constexpr int SHORT_MIN_ELEMENTS = 7;

// The widest element of a symbol in the work picture, in samples: the eight-module elements of a
// DataBar finder at ten samples a module.
constexpr int MAX_ELEMENT = 80;

// Bits [start, end) of a row as a row of their own, after `before` and followed by `after` clear bits.
void copyRange(const TBitArray& row, int start, int end, TBitArray& out, int before = 0, int after = 0);

// Swaps bars and spaces.
void invertRow(TBitArray& row);

} // namespace barcode::linescan
