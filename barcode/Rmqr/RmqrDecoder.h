#pragma once
// Reads the text of an rMQR symbol from its sampled module grid (one bit a module, set = dark,
// width x height of the symbol): format information, codewords in their two-column zigzag,
// Reed-Solomon correction per block, then the segments of the bit stream.

#include <optional>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/Model/DecoderResult.h"
#include "barcode/QrCode/Internal/Mode.h"
#include "barcode/Rmqr/RmqrVersion.h"

namespace barcode::rmqr {

// Nothing unless the grid's size is a version's size, a format-information copy names that
// very version, every block corrects and the bit stream is well formed.
std::optional<TDecoderResult> decodeRmqrGrid(const TBitMatrix& grid, const THints* hints);

// The bit-stream layout of a version: 3-bit mode indicators and its own character-count widths.
qrcode::TBitStreamLayout rmqrLayout(const TRmqrVersion& version);

} // namespace barcode::rmqr
