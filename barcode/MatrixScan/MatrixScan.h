#pragma once
// The matrix stage: every two-dimensional symbol in the picture, in views made at several
// thresholds and scales, read by the model's readers and the registry's matrix readers.

#include <memory>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

// Every symbol the stage is sure of; never raises a decoding error for one bad candidate, and
// calls deadline.check() between passes.
std::vector<Symbol> scanMatrices(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline);

// The one-pass scan of the formats that only the registry's readers read: the black-and-white
// picture once.
std::vector<Symbol> scanMatricesOnce(const TGreyPicture& picture, const ScanOptions& options,
                                     const TDeadline& deadline);

// The matrix stage in parts: each look at one view of the picture is a part.
std::unique_ptr<TScanStage> matrixStage(const TGreyPicture& picture, const ScanOptions& options,
                                        const TDeadline& deadline);

} // namespace barcode
