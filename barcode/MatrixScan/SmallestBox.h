#pragma once
// The smallest turned box around an isolated shape: the outline from which its Data Matrix is
// sampled.

#include <array>
#include <optional>

#include "barcode/Common/ResultPoint.h"
#include "barcode/MatrixScan/BiggestShape.h"

namespace barcode::matrixscan {

// The smallest box around the shape (tried at every whole degree): its corners running clockwise on
// the screen and its two side lengths; nothing for a shape under 8 pixels a side.
struct TBox {
    std::array<TResultPoint, 4> outline;
    float sideU = 0, sideV = 0;
};

std::optional<TBox> smallestBox(const TIsolated& isolated);

} // namespace barcode::matrixscan
