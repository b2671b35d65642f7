#pragma once
// The square Data Matrix sizes that the samplers of an isolated shape try, smallest first.

#include <array>

namespace barcode::matrixscan {

// The square side lengths, in modules, of the Data Matrix sizes.
constexpr std::array<int, 24> SQUARE_SIDES = {10, 12, 14, 16, 18, 20, 22, 24, 26,  32,  36,  40,
                                              44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};

} // namespace barcode::matrixscan
