/*
 * Turns the detector's candidates into decoded symbols, dropping those whose grid does not decode
 * and those that repeat an earlier one; the detector's order is kept.
 */
#include "barcode/Rmqr/RmqrReader.h"

#include "barcode/Rmqr/RmqrDecoder.h"
#include "barcode/Rmqr/RmqrDetector.h"

namespace barcode::rmqr {

std::vector<TMatrixRead> TRmqrReader::read(const TBitMatrix& bits, const THints& hints) {
    std::vector<TMatrixRead> reads;
    for (TRmqrCandidate& candidate : detectRmqr(bits)) {
        auto decoded = decodeRmqrGrid(candidate.grid, &hints);
        if (!decoded) continue;
        // One symbol seen from two finder sightings or twice over: keep the first.
        const TResultPoint centre((candidate.points[0].x() + candidate.points[2].x()) / 2,
                                  (candidate.points[0].y() + candidate.points[2].y()) / 2);
        // A repeat has the same text and a centre nearer than half this candidate's diagonal, so
        // equal symbols printed apart both stay: with a diagonal of 100 pixels, centres 50 or more
        // apart count as two.
        const bool seen = std::any_of(reads.begin(), reads.end(), [&](const TMatrixRead& r) {
            const TResultPoint other((r.points[0].x() + r.points[2].x()) / 2, (r.points[0].y() + r.points[2].y()) / 2);
            return r.decoded.Text == decoded->Text &&
                   TResultPointHelpers::distance(centre, other) <
                       TResultPointHelpers::distance(candidate.points[0], candidate.points[2]) / 2;
        });
        if (seen) continue;
        reads.push_back({std::move(*decoded), std::move(candidate.points), TBarcodeFormat::RMQR, {}});
    }
    return reads;
}

} // namespace barcode::rmqr
