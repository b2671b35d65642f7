// The search for MaxiCode bullseyes: rows every two pixels scanned for the run pattern of three
// dark rings around a light centre, each find confirmed down the column and across again.

#include <algorithm>
#include <array>
#include <cmath>

#include "barcode/MaxiCode/MaxiCodeGeometry.h"
#include "barcode/MaxiCode/MaxiCodeReader.h"

namespace barcode::maxicode {

namespace {

constexpr int MAX_BULLSEYES = 12;

// Eleven runs across the bullseye: dark, light, dark, light, dark, the light centre, then the same
// mirrored. Their unit (a ring's width) when they fit, 0 otherwise.
double ringUnit(const std::array<double, 11>& runs) {
    // The outer ring may merge with a dark module beside it: only its inner edge counts.
    double left = 0;
    double right = 0;
    for (int k = 1; k < 5; ++k) left += runs[static_cast<size_t>(k)];
    for (int k = 6; k < 10; ++k) right += runs[static_cast<size_t>(k)];
    const double unit = (left + right) / 8;
    if (unit < 0.75) return 0;
    if (std::abs(left - right) > std::max(2.0, 0.3 * std::min(left, right))) return 0;
    for (int k = 0; k < 11; ++k) {
        const double r = runs[static_cast<size_t>(k)];
        if (k == 5) {
            if (r < 0.8 * unit || r > 3.2 * unit) return 0;
        } else if (r < 0.4 * unit || ((k != 0 && k != 10) && r > 1.8 * unit)) {
            return 0;
        }
    }
    // The centre is not narrower than a gap: a window shifted by a ring has the true centre among
    // its gaps (in small pictures the two may come out alike; the later checks settle those).
    const double widestGap = std::max({runs[1], runs[3], runs[7], runs[9]});
    if (runs[5] < widestGap - 0.5) return 0;
    return unit;
}

// Checks the ring pattern through (x, y) both ways along (dx, dy); the offset of the centre along
// that line and the unit when it fits.
bool lineThrough(const TBitMatrix& bits, double x, double y, double dx, double dy, double maxDistance, double& offset,
                 double& unit) {
    if (bits.getBit(static_cast<int>(x), static_cast<int>(y))) return false;
    std::array<double, 6> a{};
    std::array<double, 6> b{};
    if (!transitions(bits, x, y, dx, dy, maxDistance, a) || !transitions(bits, x, y, -dx, -dy, maxDistance, b))
        return false;
    std::array<double, 11> runs{};
    for (int k = 0; k < 5; ++k) {
        runs[idx(4 - k)] = b[idx(k + 1)] - b[static_cast<size_t>(k)];
        runs[idx(6 + k)] = a[idx(k + 1)] - a[static_cast<size_t>(k)];
    }
    runs[5] = a[0] + b[0];
    unit = ringUnit(runs);
    if (unit == 0) return false;
    double sum = 0;
    for (int k = 0; k < 6; ++k) sum += a[static_cast<size_t>(k)] - b[static_cast<size_t>(k)];
    offset = sum / 12;
    return true;
}

} // namespace

std::vector<TBullseye> findBullseyes(const TBitMatrix& bits) {
    std::vector<TBullseye> found;
    const int width = bits.width();
    const int height = bits.height();
    if (width < 15 || height < 15) return found;
    TBitArray row;
    std::vector<int> starts; // run starts; runs alternate, the first light
    for (int y = 1; y < height - 1 && static_cast<int>(found.size()) < MAX_BULLSEYES * 4; y += 2) {
        bits.getRow(y, row);
        starts.clear();
        int x = 0;
        bool dark = false;
        starts.push_back(0);
        while (x < width) {
            x = dark ? row.getNextUnset(x) : row.getNextSet(x);
            if (x >= width) break;
            dark = !dark;
            starts.push_back(x);
        }
        starts.push_back(width);
        // Runs i (light when i is even). The pattern starts on a dark run.
        const int runCount = static_cast<int>(starts.size()) - 1;
        for (int i = 1; i + 10 < runCount; i += 2) {
            std::array<double, 11> runs{};
            for (int k = 0; k < 11; ++k) runs[static_cast<size_t>(k)] = starts[idx(i + k + 1)] - starts[idx(i + k)];
            const double unit = ringUnit(runs);
            if (unit == 0) continue;
            const double cx = (starts[idx(i + 5)] + starts[idx(i + 6)]) / 2.0;
            const bool near = std::any_of(found.begin(), found.end(), [&](const TBullseye& b) {
                return std::abs(b.x - cx) < 3 * unit && std::abs(b.y - y) < 6 * unit;
            });
            if (near) continue;
            // Confirm down the column, then across again at the centre found.
            double offset = 0;
            double vUnit = 0;
            if (!lineThrough(bits, cx, y + 0.5, 0, 1, unit * 12, offset, vUnit)) continue;
            const double cy = y + 0.5 + offset;
            double hUnit = 0;
            if (!lineThrough(bits, cx, cy, 1, 0, unit * 12, offset, hUnit)) continue;
            // A true centre stays put: the row already crossed it.
            if (std::abs(offset) > unit) continue;
            const double x = cx + offset;
            if (!lineThrough(bits, x, cy, 0, 1, unit * 12, offset, vUnit) || std::abs(offset) > unit) continue;
            found.push_back({x, cy + offset, (hUnit + vUnit) / 2});
        }
    }
    if (found.size() > MAX_BULLSEYES) found.resize(MAX_BULLSEYES);
    return found;
}

} // namespace barcode::maxicode
