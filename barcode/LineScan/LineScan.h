#pragma once
// The line stage: one-dimensional symbols along lines at every angle, read by the model's readers
// and the registry's line readers.

#include <memory>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

// Every symbol the stage is sure of; never raises a decoding error for one bad candidate, and
// calls deadline.check() between passes.
std::vector<Symbol> scanLines(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline);

// The one-pass scan of the formats that only the registry's readers read: horizontal lines (two
// that agree).
std::vector<Symbol> scanLinesAcross(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline);

// The line stage in parts: each angle is a part, and the default scan's rows another. The picture,
// options and deadline must outlive the stage.
std::unique_ptr<TScanStage> lineStage(const TGreyPicture& picture, const ScanOptions& options,
                                      const TDeadline& deadline);

} // namespace barcode
