#pragma once
// Reads the rows of a PDF417 symbol between its edges and assembles its codeword matrix.

#include "barcode/Common/BitMatrix.h"
#include "barcode/Pdf417/Pdf417Edges.h"
#include "barcode/Pdf417/Pdf417Locator.h"

namespace barcode::pdf417::locator {

// Reads the rows of a symbol between a start edge and, when given, a stop edge (else along the
// normal of the start edge) and assembles its matrix. False when the lines do not make one. A stop
// edge alone in `start` is read from the stop side, for a symbol whose start pattern is spoilt.
// `budget`: the samples the lines may still take; it goes down by those they took.
bool assemble(const TBitMatrix& image, const TEdge& start, const TEdge* stop, TPdf417Matrix& matrix, long& budget);

} // namespace barcode::pdf417::locator
