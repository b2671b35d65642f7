#pragma once
// Turns the votes of the MicroPDF417 line scans into a symbol.

#include <optional>
#include <vector>

#include "barcode/Pdf417/MicroPdf417Vote.h"
#include "barcode/ReaderInterface/MatrixReader.h"

namespace barcode::pdf417::micro {

// The symbol the votes agree on, if its codewords correct and decode.
std::optional<TMatrixRead> decodeVotes(const std::vector<TVote>& votes);

} // namespace barcode::pdf417::micro
