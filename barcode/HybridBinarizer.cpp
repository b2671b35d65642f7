/*
 * Makes a black-and-white matrix from grey levels with a threshold that follows the local
 * lighting. The first pass gives every 8 x 8 block a black level; the second averages the levels
 * of a 5 x 5 window of blocks and compares the block's pixels with that mean. All levels must
 * exist before the second pass starts, since it also looks at blocks to the right and below. The
 * matrix is built once and then kept for later calls.
 */
#include "barcode/HybridBinarizer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace barcode {

namespace {

constexpr int BLOCK_SIZE_POWER = 3;
constexpr int BLOCK_SIZE = 1 << BLOCK_SIZE_POWER;
constexpr int MIN_DYNAMIC_RANGE = 24;

// Black level of every block, row-major.
std::vector<int> calculateBlackPoints(const uint8_t* luminances, int subWidth, int subHeight, int width, int height) {
    std::vector<int> blackPoints(static_cast<size_t>(subWidth) * static_cast<size_t>(subHeight));
    auto at = [&](int x, int y) -> int& {
        return blackPoints[static_cast<size_t>(y) * static_cast<size_t>(subWidth) + static_cast<size_t>(x)];
    };
    for (int y = 0; y < subHeight; ++y) {
        // The last row of blocks is moved up to end at the picture's edge, overlapping the one
        // before: at height 45 the sixth starts at 37, not 40. A side under 8 would give a
        // negative offset.
        const int yoffset = std::min(y << BLOCK_SIZE_POWER, height - BLOCK_SIZE);
        for (int x = 0; x < subWidth; ++x) {
            const int xoffset = std::min(x << BLOCK_SIZE_POWER, width - BLOCK_SIZE);
            int sum = 0, min = 0xFF, max = 0;
            const uint8_t* p =
                luminances + static_cast<size_t>(yoffset) * static_cast<size_t>(width) + static_cast<size_t>(xoffset);
            for (int yy = 0; yy < BLOCK_SIZE; ++yy, p += width) {
                for (int xx = 0; xx < BLOCK_SIZE; ++xx) {
                    const int pixel = p[xx];
                    sum += pixel;
                    min = std::min(min, pixel);
                    max = std::max(max, pixel);
                }
                if (max - min > MIN_DYNAMIC_RANGE) {
                    // The block has contrast: only the sum matters from here on.
                    for (++yy, p += width; yy < BLOCK_SIZE; ++yy, p += width)
                        for (int xx = 0; xx < BLOCK_SIZE; ++xx) sum += p[xx];
                    break;
                }
            }
            int average = sum >> (BLOCK_SIZE_POWER * 2);
            if (max - min <= MIN_DYNAMIC_RANGE) {
                // A flat block: take half its minimum, or the neighbours' level when they are lighter,
                // so that it reads as white unless it is darker than them.
                average = min >> 1;
                // The loop order has already filled these three blocks. With all of them at 120, a
                // flat block with minimum 20 takes 120 instead of 10 and leans black, while one
                // with minimum 200 keeps 100.
                if (y > 0 && x > 0) {
                    const int neighbours = (at(x, y - 1) + 2 * at(x - 1, y) + at(x - 1, y - 1)) >> 2;
                    if (min < neighbours) average = neighbours;
                }
            }
            at(x, y) = average;
        }
    }
    return blackPoints;
}

} // namespace

const TBitMatrix* THybridBinarizer::blackMatrix() {
    if (FMatrix) return FMatrix.get();
    const int width = FSource->width(), height = FSource->height();
    if (width < MINIMUM_DIMENSION || height < MINIMUM_DIMENSION) return nullptr;

    const uint8_t* luminances = FSource->matrix().data();
    const int subWidth = (width >> BLOCK_SIZE_POWER) + ((width & (BLOCK_SIZE - 1)) != 0 ? 1 : 0);
    const int subHeight = (height >> BLOCK_SIZE_POWER) + ((height & (BLOCK_SIZE - 1)) != 0 ? 1 : 0);
    const std::vector<int> blackPoints = calculateBlackPoints(luminances, subWidth, subHeight, width, height);

    auto result = std::make_unique<TBitMatrix>(width, height);
    for (int y = 0; y < subHeight; ++y) {
        const int yoffset = std::min(y << BLOCK_SIZE_POWER, height - BLOCK_SIZE);
        // Keeps the window inside the table: of 10 block rows, row 0 uses rows 0 to 4 and row 9
        // uses 5 to 9. With fewer than five it would read past the end, so a side needs at least
        // 33 pixels.
        const int top = std::clamp(y, 2, std::max(2, subHeight - 3));
        for (int x = 0; x < subWidth; ++x) {
            const int xoffset = std::min(x << BLOCK_SIZE_POWER, width - BLOCK_SIZE);
            const int left = std::clamp(x, 2, std::max(2, subWidth - 3));
            int sum = 0;
            for (int z = -2; z <= 2; ++z) {
                const int* row = blackPoints.data() + static_cast<size_t>(top + z) * static_cast<size_t>(subWidth);
                sum += row[left - 2] + row[left - 1] + row[left] + row[left + 1] + row[left + 2];
            }
            const int threshold = sum / 25;
            const uint8_t* p =
                luminances + static_cast<size_t>(yoffset) * static_cast<size_t>(width) + static_cast<size_t>(xoffset);
            for (int yy = 0; yy < BLOCK_SIZE; ++yy, p += width) {
                uint32_t eight = 0;
                // Bit xx stands for the pixel xx columns right of xoffset. Equality counts as
                // black, so a wholly black picture, whose threshold is 0, stays black.
                for (int xx = 0; xx < BLOCK_SIZE; ++xx) eight |= static_cast<uint32_t>(p[xx] <= threshold) << xx;
                result->setEight(xoffset, yoffset + yy, eight);
            }
        }
    }
    FMatrix = std::move(result);
    return FMatrix.get();
}

std::unique_ptr<TBinarizer> THybridBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
    return std::make_unique<THybridBinarizer>(std::move(source));
}

} // namespace barcode
