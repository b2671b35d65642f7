// The Data Matrix outline sampler: every corner of the box as the L's corner and every size, the
// grid whose border best shows the solid L and the alternating edges kept.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "barcode/MatrixScan/OutlineSampler.h"
#include "barcode/MatrixScan/SmallestBox.h"
#include "barcode/MatrixScan/SquareSides.h"

namespace barcode::matrixscan {

std::optional<TDetectorResult> sampleFromOutline(const TBitMatrix& bits, const TIsolated& isolated) {
    const std::optional<TBox> box = smallestBox(isolated);
    if (!box) return std::nullopt;
    const float sideU = box->sideU, sideV = box->sideV;
    if (std::max(sideU, sideV) > 1.25f * std::min(sideU, sideV)) return std::nullopt;
    const std::array<TResultPoint, 4>& outline = box->outline;
    std::optional<TDetectorResult> best;
    float bestScore = 0.85f;
    for (int side : SQUARE_SIDES) {
        if (std::min(sideU, sideV) / static_cast<float>(side) < 1.5f) break;
        for (size_t k = 0; k < 4; ++k) {
            // The L's corner is the bottom-left one. The outline runs clockwise on the screen, an
            // upright symbol's bottom-left, bottom-right, top-right corners the other way round.
            const TResultPoint &topLeft = outline[(k + 1) % 4], &bottomLeft = outline[k],
                               &bottomRight = outline[(k + 3) % 4];
            const float dxCol = (bottomRight.x() - bottomLeft.x()) / static_cast<float>(side);
            const float dyCol = (bottomRight.y() - bottomLeft.y()) / static_cast<float>(side);
            const float dxRow = (bottomLeft.x() - topLeft.x()) / static_cast<float>(side);
            const float dyRow = (bottomLeft.y() - topLeft.y()) / static_cast<float>(side);
            TBitMatrix grid(side);
            for (int row = 0; row < side; ++row)
                for (int col = 0; col < side; ++col) {
                    const float x = topLeft.x() + (static_cast<float>(col) + 0.5f) * dxCol +
                                    (static_cast<float>(row) + 0.5f) * dxRow;
                    const float y = topLeft.y() + (static_cast<float>(col) + 0.5f) * dyCol +
                                    (static_cast<float>(row) + 0.5f) * dyRow;
                    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
                    if (bits.getBit(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))))
                        grid.setBit(col, row, true);
                }
            int matches = 0;
            for (int i = 0; i < side; ++i) {
                matches += grid.getBit(0, i) ? 1 : 0;                        // solid left side
                matches += grid.getBit(i, side - 1) ? 1 : 0;                 // solid bottom side
                matches += grid.getBit(i, 0) == (i % 2 == 0) ? 1 : 0;        // alternating top side
                matches += grid.getBit(side - 1, i) == (i % 2 == 1) ? 1 : 0; // alternating right side
            }
            const float score = static_cast<float>(matches) / static_cast<float>(4 * side);
            if (score > bestScore) {
                bestScore = score;
                best = TDetectorResult{std::move(grid), {topLeft, bottomLeft, bottomRight, outline[(k + 2) % 4]}};
            }
        }
    }
    return best;
}

} // namespace barcode::matrixscan
