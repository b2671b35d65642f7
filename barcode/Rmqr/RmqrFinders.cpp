// The search for rMQR finder patterns: every other row scanned for runs of 1:1:3:1:1, each find
// centred by a column and a row through it and confirmed along a diagonal; finds close together
// merge.

#include "barcode/Rmqr/RmqrFinders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "barcode/QrCode/Internal/FinderPatternFinder.h"

namespace barcode::rmqr {

namespace {

constexpr size_t MAX_FINDERS = 40;
constexpr float MIN_MODULE = 1.2f;
constexpr float MAX_MODULE = 60.0f;

// The five runs of a finder crossed through `centre` along (dx, dy): the centre run, then both
// rings on either side. Their total and the centre's offset along the line; nothing when the
// runs are not 1:1:3:1:1.
std::optional<std::pair<int, float>> crossCheck(const TBitMatrix& image, int cx, int cy, int dx, int dy, int maxCount) {
    auto dark = [&](int k) { return image.getBit(cx + k * dx, cy + k * dy); };
    auto inside = [&](int k) {
        const int x = cx + k * dx;
        const int y = cy + k * dy;
        return x >= 0 && y >= 0 && x < image.width() && y < image.height();
    };
    if (!dark(0)) return std::nullopt;
    std::array<int, 5> runs{};
    int back = 0;
    while (inside(-back - 1) && dark(-back - 1) && back < maxCount) ++back;
    int k = -back - 1;
    for (int state = 1; state >= 0; --state) {
        const bool wantDark = state == 0;
        while (inside(k) && dark(k) == wantDark && runs[static_cast<size_t>(state)] < maxCount) {
            ++runs[static_cast<size_t>(state)];
            --k;
        }
    }
    int fwd = 1;
    while (inside(fwd) && dark(fwd) && fwd < maxCount) ++fwd;
    runs[2] = back + fwd;
    k = fwd;
    for (int state = 3; state <= 4; ++state) {
        const bool wantDark = state == 4;
        while (inside(k) && dark(k) == wantDark && runs[static_cast<size_t>(state)] < maxCount) {
            ++runs[static_cast<size_t>(state)];
            ++k;
        }
    }
    if (!qrcode::TFinderPatternFinder::isFinderRatio(runs)) return std::nullopt;
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    // The centre run covers [-back, fwd) from the start pixel.
    return std::make_pair(total, static_cast<float>(fwd - back) / 2.0f);
}

} // namespace

std::vector<TFinder> findFinders(const TBitMatrix& image) {
    std::vector<TFinder> finders;
    const int width = image.width();
    const int height = image.height();
    const int maxCount = static_cast<int>(MAX_MODULE) * 3;
    // Five runs ending at x (exclusive) on row y.
    const auto check = [&](const std::array<int, 5>& runs, int x, int y) {
        if (qrcode::TFinderPatternFinder::isFinderRatio(runs)) {
            const int cx = x - runs[4] - runs[3] - (runs[2] + 1) / 2;
            // Centre by the middle of a column, then of a row through it; a second round
            // because the two middles of a sheared finder meet at its centre only once both
            // lines pass through it. Pixel x covers [x, x + 1).
            float xc = static_cast<float>(cx);
            float yc = static_cast<float>(y);
            // Plain values rather than optionals: GCC's uninitialised-use analysis loses track of
            // optionals assigned in a loop under the thread sanitizer.
            std::pair<int, float> vertical{0, 0.0f}, horizontal{0, 0.0f};
            bool centred = false;
            for (int round = 0; round < 2; ++round) {
                centred = false;
                const int px = static_cast<int>(std::floor(xc));
                const auto down = crossCheck(image, px, static_cast<int>(std::floor(yc)), 0, 1, maxCount);
                if (!down) break;
                vertical = *down;
                yc = std::floor(yc) + vertical.second;
                const auto across = crossCheck(image, px, static_cast<int>(std::floor(yc)), 1, 0, maxCount);
                if (!across) break;
                horizontal = *across;
                xc = static_cast<float>(px) + horizontal.second;
                centred = true;
            }
            if (centred) {
                if (crossCheck(image, static_cast<int>(std::floor(xc)), static_cast<int>(std::floor(yc)), 1, 1,
                               maxCount)) {
                    const TVec centre{xc, yc};
                    const float moduleSize = static_cast<float>(vertical.first + horizontal.first) / 14.0f;
                    auto near = std::find_if(finders.begin(), finders.end(), [&](const TFinder& f) {
                        return length(f.centre - centre) < 2.0f * std::max(f.moduleSize, moduleSize);
                    });
                    if (near == finders.end()) {
                        if (finders.size() < MAX_FINDERS * 4 && moduleSize >= MIN_MODULE && moduleSize <= MAX_MODULE)
                            finders.push_back({centre, moduleSize, 1});
                    } else {
                        const float n = static_cast<float>(near->count);
                        near->centre = (1.0f / (n + 1)) * (n * near->centre + centre);
                        near->moduleSize = (n * near->moduleSize + moduleSize) / (n + 1);
                        ++near->count;
                    }
                }
            }
        }
    };
    TBitArray row(width);
    for (int y = 1; y < height; y += 2) {
        image.getRow(y, row);
        // The runs of the row from its first dark pixel, word by word; every dark run that ends
        // five runs (dark, light, dark, light, dark) is a possible finder's row.
        std::array<int, 5> runs{};
        int darkRuns = 0;
        for (int x = row.getNextSet(0); x < width;) {
            const int end = row.getNextUnset(x);
            runs = {runs[1], runs[2], runs[3], runs[4], end - x};
            if (++darkRuns >= 3) check(runs, end, y);
            if (end >= width) break;
            x = row.getNextSet(end);
            runs = {runs[1], runs[2], runs[3], runs[4], x - end};
        }
    }
    std::stable_sort(finders.begin(), finders.end(),
                     [](const TFinder& a, const TFinder& b) { return a.count > b.count; });
    if (finders.size() > MAX_FINDERS) finders.resize(MAX_FINDERS);
    return finders;
}

} // namespace barcode::rmqr
