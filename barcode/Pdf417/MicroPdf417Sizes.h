#pragma once
// The 34 MicroPDF417 symbol sizes and the row address patterns that tell their rows apart.

#include <cstdint>
#include <span>

namespace barcode::pdf417 {

struct TMicroSize {
    int columns;     // data columns, 1..4
    int rows;        // 4..44
    int ecCodewords; // check codewords
    int leftStart;   // row address of the first row's left pattern (index into the side patterns)
    int rightStart;  // same for the right pattern
    int centreStart; // index into the centre patterns, -1 without a centre column (1 or 2 columns)
    int cluster;     // the first row's cluster (0, 1, 2 for 0, 3, 6); the next rows follow in turn
};

std::span<const TMicroSize> microSizes();
// The index (0..51, in row succession) of a 10-module row address pattern (first module the most
// significant bit), -1 when the pattern is none.
int sideRapIndex(uint32_t pattern);
int centreRapIndex(uint32_t pattern);
// The cluster (0..2) of the rows whose left row address pattern has this index.
int leftCluster(int index);
// The pattern of an index (for tests and fixtures).
uint32_t sideRap(int index);
uint32_t centreRap(int index);

} // namespace barcode::pdf417
