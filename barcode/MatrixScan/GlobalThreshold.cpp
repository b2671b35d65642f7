// The global threshold: the level that best splits a view's histogram in two.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "barcode/MatrixScan/GlobalThreshold.h"

namespace barcode::matrixscan {

// Thresholds a grey picture by Otsu's method: it tries each split of the histogram, keeps the one
// with the largest between-class variance, and sets the bits of the pixels below it. The grey
// levels must be packed row by row without padding, at least width * height of them.
TBitMatrix globalThreshold(const std::vector<uint8_t>& grey, int width, int height) {
    std::array<long long, 256> histogram{};
    for (uint8_t g : grey) ++histogram[g];
    const double total = static_cast<double>(grey.size());
    double sumAll = 0;
    for (int i = 0; i < 256; ++i)
        sumAll += static_cast<double>(i) * static_cast<double>(histogram[static_cast<size_t>(i)]);
    double sumBelow = 0, countBelow = 0, best = -1;
    int threshold = 128;
    for (int t = 0; t < 256; ++t) {
        countBelow += static_cast<double>(histogram[static_cast<size_t>(t)]);
        sumBelow += static_cast<double>(t) * static_cast<double>(histogram[static_cast<size_t>(t)]);
        const double countAbove = total - countBelow;
        // A picture of a single level never gets past this check, so the threshold stays 128.
        if (countBelow == 0 || countAbove == 0) continue;
        const double meanBelow = sumBelow / countBelow, meanAbove = (sumAll - sumBelow) / countAbove;
        const double between = countBelow * countAbove * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > best) {
            best = between;
            // Level t belongs to the dark side, hence the + 1 for the strict comparison below.
            // With only levels 50 and 200, t = 50 wins, later equal splits do not replace it, and
            // the threshold is 51.
            threshold = t + 1;
        }
    }
    TBitMatrix bits(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = grey.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
            if (row[x] < threshold) bits.setBit(x, y, true);
    }
    return bits;
}

} // namespace barcode::matrixscan
