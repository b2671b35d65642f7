/*
 * Turns one black-and-white view into the Micro QR symbols it holds. The detector proposes finder
 * patterns, each finder yields candidate grids, and the first grid that decodes becomes a read
 * whose corners also join the taken quads. Later finders are tested against those quads before any
 * grid is sampled, so one symbol is not reported twice.
 */
#include "barcode/MicroQr/MicroQrReader.h"

#include <algorithm>
#include <cmath>

#include "barcode/Common/Exceptions.h"
#include "barcode/MicroQr/Decoder.h"
#include "barcode/MicroQr/Detector.h"

namespace barcode::microqr {

namespace {

// Finder candidates examined per view: bounds the work on busy pictures.
constexpr int MAX_FINDERS = 40;

// Compares the signs of the cross products with the four edges, so either winding works, but the
// quad must be convex. For corners (0,0), (4,0), (4,4), (0,4), point (2,2) gives 8 at each edge,
// while (5,2) gives 8 and then -4 and is outside. A point on an edge counts as inside.
bool inside(const std::array<TResultPoint, 4>& quad, float x, float y) {
    bool positive = false, negative = false;
    for (size_t i = 0; i < 4; ++i) {
        const TResultPoint& a = quad[i];
        const TResultPoint& b = quad[(i + 1) % 4];
        const float side = (b.x() - a.x()) * (y - a.y()) - (b.y() - a.y()) * (x - a.x());
        positive = positive || side > 0;
        negative = negative || side < 0;
    }
    return !(positive && negative);
}

} // namespace

std::vector<TMatrixRead> TMicroQrReader::read(const TBitMatrix& bits, const THints& hints) {
    std::vector<TMatrixRead> reads;
    std::vector<std::array<TResultPoint, 4>> taken;
    try {
        const TDetector detector(bits);
        for (const TFinderCandidate& finder : detector.findFinders(MAX_FINDERS)) {
            // A finder inside a symbol already read is that symbol's own.
            if (std::any_of(taken.begin(), taken.end(),
                            [&](const auto& quad) { return inside(quad, finder.x, finder.y); }))
                continue;
            for (const TGridCandidate& candidate : detector.gridsAround(finder)) {
                std::optional<TDecoderResult> decoded = decodeGrid(candidate.grid, &hints);
                if (!decoded) continue;
                taken.push_back(candidate.corners);
                reads.push_back(
                    TMatrixRead{std::move(*decoded),
                                std::vector<TResultPoint>(candidate.corners.begin(), candidate.corners.end()),
                                TBarcodeFormat::MICRO_QR,
                                {}});
                // Grids come likeliest first, so the rest for this finder are dropped after one
                // success.
                break;
            }
        }
    } catch (const EBarcodeError&) {
        // a malformed candidate ends the search in this view; what was read stays
    }
    return reads;
}

} // namespace barcode::microqr
