#pragma once
// GS1 Composite symbols: the linear symbols the stages read that may carry a composite component
// (EAN/UPC, GS1-128 and DataBar with its linkage flag) are looked above for it; one whose component
// reads becomes one GS1 Composite symbol in their place.

#include <vector>

#include "barcode/ReadBarcode.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

// `symbols` with every linear component whose composite component reads replaced by the whole
// composite symbol (the linear one's other sightings dropped). Without GS1_COMPOSITE in the
// options' formats, `symbols` as they are. Calls deadline.check() between candidates.
std::vector<Symbol> readComposites(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline,
                                   std::vector<Symbol> symbols);

// The linear formats a composite symbol is read through.
bool isCompositeLinear(Format format);

} // namespace barcode
