#pragma once
// The one-pass scan's rows at the picture's full size, as the line stage's second source of
// one-dimensional reads: a row read stands when lines beside it agree.

#include <optional>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "barcode/Thorough/Stages.h"

namespace barcode::linescan {

// The default scan's one-dimensional read: rows five pixels apart at the picture's full size,
// which reaches the narrowest bars of a large picture that the shrunk copy loses.
std::optional<Symbol> scanRows(const TGreyPicture& picture, const ScanOptions& options);

// A row read stands when lines beside it agree; one that the line scan saw needs nothing more.
void addRowRead(std::vector<Symbol>& symbols, std::optional<Symbol> row, const TGreyPicture& picture,
                const ScanOptions& options, const TDeadline& deadline);

} // namespace barcode::linescan
