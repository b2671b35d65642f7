#include "barcode/Model/HybridBinarizer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace barcode {

namespace {

constexpr int BLOCK_SIZE_POWER = 3;
constexpr int BLOCK_SIZE = 1 << BLOCK_SIZE_POWER;
constexpr int MIN_DYNAMIC_RANGE = 24;

// Sum, least and greatest level of the 8 x 8 pixels from `p` (rows `width` apart). Once a block
// shows contrast only its sum matters, so taking the extremes over all its rows decides the same.
struct TBlockStatistics {
    int sum, min, max;
};

TBlockStatistics blockStatistics(const uint8_t* p, int width) {
#if defined(__SSE2__)
    __m128i sum = _mm_setzero_si128(), least = _mm_set1_epi8(static_cast<char>(0xFF)), most = _mm_setzero_si128();
    for (int yy = 0; yy < BLOCK_SIZE; ++yy, p += width) {
        const __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        sum = _mm_add_epi64(sum, _mm_sad_epu8(row, _mm_setzero_si128()));
        least = _mm_min_epu8(least, row);
        most = _mm_max_epu8(most, row);
    }
    // Fold the eight lanes of the extremes down to one.
    for (int shift : {4, 2, 1}) {
        least = _mm_min_epu8(least, _mm_srli_epi64(least, shift * 8));
        most = _mm_max_epu8(most, _mm_srli_epi64(most, shift * 8));
    }
    return {_mm_cvtsi128_si32(sum), _mm_cvtsi128_si32(least) & 0xFF, _mm_cvtsi128_si32(most) & 0xFF};
#else
    int sum = 0, min = 0xFF, max = 0;
    for (int yy = 0; yy < BLOCK_SIZE; ++yy, p += width)
        for (int xx = 0; xx < BLOCK_SIZE; ++xx) {
            const int pixel = p[xx];
            sum += pixel;
            min = std::min(min, pixel);
            max = std::max(max, pixel);
        }
    return {sum, min, max};
#endif
}

// One bit per pixel of the eight from `p`, bit i set when pixel i is at most `threshold` (0..255).
uint32_t eightAtMost(const uint8_t* p, int threshold) {
#if defined(__SSE2__)
    const __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    // Unsigned "at most": the smaller of the two is the pixel itself.
    const __m128i atMost = _mm_cmpeq_epi8(_mm_min_epu8(row, limit), row);
    return static_cast<uint32_t>(_mm_movemask_epi8(atMost)) & 0xFFu;
#else
    uint32_t eight = 0;
    for (int xx = 0; xx < BLOCK_SIZE; ++xx) eight |= static_cast<uint32_t>(p[xx] <= threshold) << xx;
    return eight;
#endif
}

// Black level of every block, row-major.
std::vector<int> calculateBlackPoints(const uint8_t* luminances, int subWidth, int subHeight, int width, int height) {
    std::vector<int> blackPoints(static_cast<size_t>(subWidth) * static_cast<size_t>(subHeight));
    auto at = [&](int x, int y) -> int& {
        return blackPoints[static_cast<size_t>(y) * static_cast<size_t>(subWidth) + static_cast<size_t>(x)];
    };
    for (int y = 0; y < subHeight; ++y) {
        const int yoffset = std::min(y << BLOCK_SIZE_POWER, height - BLOCK_SIZE);
        for (int x = 0; x < subWidth; ++x) {
            const int xoffset = std::min(x << BLOCK_SIZE_POWER, width - BLOCK_SIZE);
            const uint8_t* p =
                luminances + static_cast<size_t>(yoffset) * static_cast<size_t>(width) + static_cast<size_t>(xoffset);
            const TBlockStatistics block = blockStatistics(p, width);
            const int sum = block.sum, min = block.min, max = block.max;
            int average = sum >> (BLOCK_SIZE_POWER * 2);
            if (max - min <= MIN_DYNAMIC_RANGE) {
                // A flat block: take half its minimum, or the neighbours' level when they are lighter,
                // so that it reads as white unless it is darker than them.
                average = min >> 1;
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
            for (int yy = 0; yy < BLOCK_SIZE; ++yy, p += width)
                result->setEight(xoffset, yoffset + yy, eightAtMost(p, threshold));
        }
    }
    FMatrix = std::move(result);
    return FMatrix.get();
}

std::unique_ptr<TBinarizer> THybridBinarizer::createBinarizer(std::shared_ptr<TLuminanceSource> source) const {
    return std::make_unique<THybridBinarizer>(std::move(source));
}

} // namespace barcode
