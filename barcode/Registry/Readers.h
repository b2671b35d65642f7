#pragma once
// The registry: the readers that the thorough stages run besides the model's own ones. A symbology
// plugs in by adding its reader to one of these lists; the stages, the public entry point and the
// programs take every format from here.

#include <memory>
#include <string>
#include <vector>

#include "barcode/ReaderInterface/MatrixReader.h"
#include "barcode/ReaderInterface/OneDReader.h"
#include "barcode/ReadBarcode.h"

namespace barcode {

// One-dimensional readers for the line stage, for the formats the options ask for. Each reads one
// row (set bit = dark) at a time and may keep what earlier rows of the same part of the stage
// showed it (the rows of a stacked symbol are lines at one angle).
std::vector<std::unique_ptr<TOneDReader>> lineReaders(const ScanOptions& options);

std::vector<std::unique_ptr<TMatrixReader>> matrixReaders(const ScanOptions& options);

// True for the formats that only these readers read (not the one-pass scan of `readbarcode`).
bool readOnlyByAddedReaders(Format format);

} // namespace barcode
