#pragma once
// The bar-space patterns of the PDF417 codewords. Each codeword is drawn in one of three clusters
// (0, 3, 6; the cluster of a row is its number modulo 3, times 3), so that a pattern also tells
// which rows it may stand in. The table is fixed and cannot be computed; it comes from
// scripts/harvest-pdf417-patterns.py.

#include <cstdint>

namespace barcode::pdf417 {

// The codeword (0..928) whose bar-space pattern in `cluster` (0, 3 or 6) is `pattern`: 17 modules
// as a 17-bit number, first module (a bar) the most significant bit, set = bar. -1 when none.
int codewordOf(int cluster, uint32_t pattern);
// The pattern of a codeword in a cluster (for tests and fixtures); 0 when unknown.
uint32_t patternOf(int cluster, int codeword);

} // namespace barcode::pdf417
