#pragma once
// The frame of an rMQR finder pattern: its centre and module vectors, up to a quarter turn.
// Internal to the rMQR detector.

#include <optional>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Rmqr/RmqrFinders.h"
#include "barcode/Rmqr/RmqrGeometry.h"

namespace barcode::rmqr {

// The finder and the light ring around it (the quiet zone on two sides, the separator on the
// other two) look the same at every quarter turn: the fit of that 9 x 9 template over angle and
// module size gives the finder's frame up to a quarter turn.
struct TFrame {
    TVec centre;
    TVec u; // one module along a row
    TVec v; // one module down a column
};

// The frame that fits the finder and its light ring best; nothing when the fit is poor.
std::optional<TFrame> fitFinder(const TBitMatrix& image, const TFinder& finder);

} // namespace barcode::rmqr
