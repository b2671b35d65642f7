#pragma once
// The sizes of the CC-A composite components and the layout of a CC-A or CC-B row.

#include <span>
#include <string_view>

#include "barcode/Pdf417/MicroPdf417Sizes.h"

namespace barcode::composite {

// The 17 CC-A sizes: 2, 3 or 4 columns, their rows, check codewords and first row patterns (a
// three-column CC-A row has no left pattern: leftStart is -1).
std::span<const pdf417::TMicroSize> ccaSizes();

// The slots of a row: 'L' left pattern, 'D' data column, 'C' centre pattern, 'R' right pattern.
// CC-B rows are MicroPDF417 rows; CC-A rows differ at three columns, which start with a data column.
std::string_view rowLayout(int columns, bool ccA);

} // namespace barcode::composite
