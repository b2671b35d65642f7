// The quick search for Aztec bullseyes: rows, read word by word, whose runs read
// dark-light-dark-light-dark-light-dark-light-dark with the seven inner runs one module each,
// confirmed along the column and both diagonals.

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "barcode/Aztec/AztecLocator.h"

namespace barcode::aztec {

namespace {

// Runs outward from a pixel along (dx, dy): the steps at which the first four colour changes
// happen, and the step where the fifth run (the outer dark ring) ends or `limit`.
struct TArm {
    std::array<int, 5> change{};
    bool complete = false;
};

TArm walkArm(const TBitMatrix& image, int x0, int y0, int dx, int dy, int limit, int maxRun) {
    TArm arm;
    int colour = 1;
    int found = 0;
    int last = 0;
    for (int k = 1; k <= limit; ++k) {
        if (k - last > (found == 0 ? maxRun / 2 + 1 : maxRun)) {
            // The outer dark ring needs only its first module; an inner run this long is no ring.
            if (found < 4) return arm;
            arm.change[4] = k;
            arm.complete = true;
            return arm;
        }
        const int bit = image.getBit(x0 + k * dx, y0 + k * dy) ? 1 : 0;
        if (bit == colour) continue;
        arm.change[static_cast<size_t>(found++)] = k;
        last = k;
        colour = bit;
        if (found == 5) {
            arm.complete = true;
            return arm;
        }
    }
    if (found == 4) {
        // The outer dark ring runs on to the limit (it may join dark modules beyond it).
        arm.change[4] = limit + 1;
        arm.complete = true;
    }
    return arm;
}

// Seven runs light, dark, light, dark (the centre), light, dark, light of a bullseye, `total`
// long together: every light-dark pair about two modules (blur thins a lone dark centre and
// widens the light ring around it, but keeps the pairs), no run over two modules, and the two
// halves alike.
bool ringPattern(const std::array<int, 7>& runs, int total) {
    if (total < 7) return false;
    for (size_t i = 0; i < 7; ++i) {
        if (runs[i] * 7 > total * 2) return false;
        if (i < 6) {
            const int pair = runs[i] + runs[i + 1];
            if (pair * 5 < total || pair * 35 > total * 13) return false;
        }
        if (std::abs(runs[i] - runs[6 - i]) * 7 * 5 > total * 3 + 35) return false;
    }
    return true;
}

// The seven inner runs through the centre along one direction as (minus arm, plus arm); true
// when they are alike and the outer dark runs are there. `total` receives their length in steps.
bool bullseyeRuns(const TArm& minus, const TArm& plus, int& total) {
    if (!minus.complete || !plus.complete) return false;
    const std::array<int, 7> runs{minus.change[3] - minus.change[2], minus.change[2] - minus.change[1],
                                  minus.change[1] - minus.change[0], minus.change[0] + plus.change[0] - 1,
                                  plus.change[1] - plus.change[0],   plus.change[2] - plus.change[1],
                                  plus.change[3] - plus.change[2]};
    total = 0;
    for (int r : runs) total += r;
    if (!ringPattern(runs, total)) return false;
    const int outerMinus = minus.change[4] - minus.change[3];
    const int outerPlus = plus.change[4] - plus.change[3];
    return outerMinus * 35 >= total * 2 && outerPlus * 35 >= total * 2;
}

// Checks the bullseye along (dx, dy) through pixel (x, y); total run length in steps, or 0.
int crossCheck(const TBitMatrix& image, int x, int y, int dx, int dy, int limit, int& centreOffset2) {
    if (!image.getBit(x, y)) return 0;
    // Runs are at most about 2 modules long (9 of them fill `limit`).
    const int maxRun = limit / 4 + 2;
    const TArm plus = walkArm(image, x, y, dx, dy, limit, maxRun);
    if (!plus.complete) return 0;
    const TArm minus = walkArm(image, x, y, -dx, -dy, limit, maxRun);
    int total = 0;
    if (!bullseyeRuns(minus, plus, total)) return 0;
    // Twice the offset of the centre run's middle from (x, y), in steps.
    centreOffset2 = plus.change[0] - minus.change[0];
    return total;
}

bool confirmBullseye(const TBitMatrix& image, int xLeft, int xRight, int y, TBullseyeCentre& out) {
    const int totalH = xRight - xLeft;
    const int limit = totalH + totalH / 2 + 2;
    int x = (xLeft + xRight) / 2;
    if (x < 0 || x >= image.width()) return false;
    int offset = 0;
    const int totalV = crossCheck(image, x, y, 0, 1, limit, offset);
    if (totalV == 0 || totalV * 10 < totalH * 6 || totalV * 10 > totalH * 17) return false;
    const int yc = y + offset / 2;
    // Across again on the centre row.
    const int totalH2 = crossCheck(image, x, yc, 1, 0, limit, offset);
    if (totalH2 == 0) return false;
    const int xc = x + offset / 2;
    const double xCentre = x + 0.5 + offset / 2.0;
    int offsetV = 0;
    const int totalV2 = crossCheck(image, xc, yc, 0, 1, limit, offsetV);
    if (totalV2 == 0) return false;
    const double yCentre = yc + 0.5 + offsetV / 2.0;
    int dummy = 0;
    const int diag1 = crossCheck(image, xc, yc + offsetV / 2, 1, 1, limit, dummy);
    const int diag2 = crossCheck(image, xc, yc + offsetV / 2, 1, -1, limit, dummy);
    if (diag1 == 0 || diag2 == 0) return false;
    const double straight = (totalH2 + totalV2) / 2.0;
    for (int d : {diag1, diag2}) {
        const double len = d * std::numbers::sqrt2;
        if (len < straight * 0.55 || len > straight * 1.8) return false;
    }
    out.x = static_cast<float>(xCentre);
    out.y = static_cast<float>(yCentre);
    out.module = static_cast<float>(straight / 7.0);
    return true;
}

} // namespace

std::vector<TBullseyeCentre> findBullseyes(const TBitMatrix& image, int maxCandidates) {
    std::vector<TBullseyeCentre> found;
    const int width = image.width();
    const int rowSize = image.rowSize();
    const auto& words = image.bits();
    const uint32_t lastMask = (width % 32) == 0 ? 0xFFFFFFFFu : ((1u << (width % 32)) - 1);
    for (int y = 0; y < image.height(); ++y) {
        // The last ten colour changes of the row; change i starts a run of colour `dark[i]`.
        std::array<int, 10> at{};
        int count = 0;
        uint32_t previous = 0;
        const auto consider = [&](int x) {
            for (size_t i = 0; i + 1 < at.size(); ++i) at[i] = at[i + 1];
            at[9] = x;
            if (++count < 10) return;
            // The run starting at at[0] must be dark: count the colour changes from the row
            // start, which begins light, so an odd change starts a dark run.
            if ((count - 10) % 2 != 0) return;
            const int total = at[8] - at[1];
            if (total < 7) return;
            std::array<int, 7> runs{};
            for (size_t i = 0; i < 7; ++i) runs[i] = at[i + 2] - at[i + 1];
            if (!ringPattern(runs, total)) return;
            if ((at[1] - at[0]) * 35 < total * 2 || (at[9] - at[8]) * 35 < total * 2) return;
            if (std::abs(at[4] + at[5] - at[1] - at[8]) * 7 > total) return;
            for (const TBullseyeCentre& c : found)
                if (std::abs(c.x - static_cast<float>(at[4] + at[5]) / 2.0f) < 2 * c.module &&
                    std::abs(c.y - static_cast<float>(y)) < 2 * c.module)
                    return;
            if (static_cast<int>(found.size()) >= maxCandidates) return;
            TBullseyeCentre centre;
            if (confirmBullseye(image, at[1], at[8], y, centre)) {
                for (const TBullseyeCentre& c : found)
                    if (std::abs(c.x - centre.x) < 2 * c.module && std::abs(c.y - centre.y) < 2 * c.module) return;
                found.push_back(centre);
            }
        };
        const size_t base = static_cast<size_t>(y) * static_cast<size_t>(rowSize);
        for (int i = 0; i < rowSize; ++i) {
            uint32_t w = words[base + static_cast<size_t>(i)];
            if (i == rowSize - 1) w &= lastMask;
            uint32_t changes = w ^ ((w << 1) | previous);
            previous = w >> 31;
            while (changes != 0) {
                const int bit = std::countr_zero(changes);
                changes &= changes - 1;
                consider(32 * i + bit);
            }
        }
        if (image.getBit(width - 1, y)) consider(width);
    }
    return found;
}

} // namespace barcode::aztec
