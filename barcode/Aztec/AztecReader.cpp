#include "barcode/Aztec/AztecReader.h"

#include <algorithm>
#include <array>

#include "barcode/Aztec/AztecDecoder.h"
#include "barcode/Aztec/AztecLocator.h"

namespace barcode::aztec {

namespace {

// True when (x, y) lies inside the convex quadrilateral.
bool inside(const std::vector<TResultPoint>& quad, float x, float y) {
    if (quad.size() != 4) return false;
    int positive = 0;
    int negative = 0;
    for (size_t i = 0; i < 4; ++i) {
        const TResultPoint& a = quad[i];
        const TResultPoint& b = quad[(i + 1) % 4];
        const float cross = (b.x() - a.x()) * (y - a.y()) - (b.y() - a.y()) * (x - a.x());
        if (cross > 0) ++positive;
        if (cross < 0) ++negative;
    }
    return positive == 0 || negative == 0;
}

std::vector<TResultPoint> toPoints(const std::array<TResultPoint, 4>& corners) {
    return {corners.begin(), corners.end()};
}

} // namespace

std::vector<TMatrixRead> TAztecReader::read(const TBitMatrix& bits, const THints& /*hints*/) {
    std::vector<TMatrixRead> reads;
    for (const TBullseyeCentre& centre : findBullseyes(bits)) {
        // A symbol read already holds this centre (a bullseye seen twice, or a pattern in its data).
        if (std::any_of(reads.begin(), reads.end(),
                        [&](const TMatrixRead& r) { return inside(r.points, centre.x, centre.y); }))
            continue;
        bool done = false;
        const auto core = readCore(bits, centre, false);
        if (core) {
            // The map that follows the reference grid first, then the core's own map carried out
            // (in case a crossing was taken for a wrong one); the same again from the fit without
            // perspective; each sampled at a few scales.
            const auto tryMap = [&](const TAztecCore& attempt) {
                for (int variant = 0; variant < SAMPLING_VARIANTS; ++variant) {
                    auto sampled = sampleSymbol(bits, attempt, variant);
                    if (!sampled) return false;
                    auto content = decodeSymbol(sampled->symbol);
                    if (!content) continue;
                    reads.push_back({std::move(content->decoded), toPoints(sampled->corners), TBarcodeFormat::AZTEC,
                                     std::move(content->details)});
                    return true;
                }
                return false;
            };
            const auto tryFit = [&](const TAztecCore& from) {
                const TAztecCore onGrid = followGrid(bits, from);
                if (tryMap(onGrid)) return true;
                TAztecCore plain = from;
                plain.onGrid = true;
                return onGrid.toImage.h != plain.toImage.h && tryMap(plain);
            };
            done = tryFit(*core);
            if (!done && core->alternative) {
                TAztecCore other = *core;
                other.toImage = *core->alternative;
                done = tryFit(other);
            }
        }
        if (done || (core && !core->compact)) continue;
        // A compact core with no readable layers may be a rune.
        const auto runeCore = readCore(bits, centre, true);
        if (!runeCore || runeCore->mode.rune < 0) continue;
        const auto corners = cornersOf(runeCore->toImage, 11);
        if (!corners) continue;
        auto content = runeContent(runeCore->mode.rune);
        reads.push_back(
            {std::move(content.decoded), toPoints(*corners), TBarcodeFormat::AZTEC, std::move(content.details)});
    }
    return reads;
}

} // namespace barcode::aztec
