/*
 * Hands out the CC-A size table and the slot order of a row, with column counts other than 1 to 3
 * getting the four-column layout.
 */
#include "barcode/Composite/CompositeSizes.h"

namespace barcode::composite {

namespace {

using pdf417::TMicroSize;

#include "barcode/Composite/CcaSizeTable.inc"

} // namespace

std::span<const TMicroSize> ccaSizes() { return kCcaSizes; }

std::string_view rowLayout(int columns, bool ccA) {
    switch (columns) {
    case 1: return "LDR";
    case 2: return "LDDR";
    case 3: return ccA ? "DCDDR" : "LDCDDR";
    default: return "LDDCDDR";
    }
}

} // namespace barcode::composite
