// Reads MicroPDF417 symbols in a view: sparse probe lines across each busy patch find the angle at
// which row address patterns stack as a symbol's rows, and dense lines around that angle gather
// the codeword votes that decide the symbol.
#include "barcode/Pdf417/MicroPdf417Reader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "barcode/Pdf417/MicroPdf417Patches.h"
#include "barcode/Pdf417/MicroPdf417Scanner.h"
#include "barcode/Pdf417/MicroPdf417VoteDecoder.h"

namespace barcode::pdf417 {

// The parts of the reader, in the headers included above.
using namespace micro;

namespace {

constexpr double MAX_DENSE_MODULE = 5.5;
constexpr int PROBE_STEP = 4;
constexpr double PROBE_SPACING = 3.0; // pixels between probe lines
constexpr double MAX_PROBE_SPACING = 12.0;
constexpr double PROBE_SAMPLES = 60'000;
constexpr int MIN_PROBE_HITS = 2;
constexpr int MIN_STACKED = 2;                    // pairs of hits stacked as rows of a symbol
constexpr int FINE_ANGLES = 3;                    // dense scans each side of the best probe angle
constexpr double FINE_STEP = 1.0;                 // degrees
constexpr long long MAX_SAMPLES = 300'000;        // pixels sampled by the probes per view
constexpr long long MAX_FINE_SAMPLES = 1'500'000; // pixels sampled by the dense scan of one patch

} // namespace

std::vector<TMatrixRead> TMicroPdf417Reader::read(const TBitMatrix& bits, const THints&) {
    std::vector<TMatrixRead> reads;
    TScanner scanner(bits);
    long long budget = MAX_SAMPLES;
    auto affordable = [&](const TPatch& p, double spacing) {
        const long long c = TScanner::cost(p.left, p.top, p.right, p.bottom, spacing);
        if (c > budget) return false;
        budget -= c;
        return true;
    };
    for (const TPatch& patch : busyPatches(bits)) {
        const TOrientation found = orientation(bits, patch.left, patch.top, patch.right, patch.bottom);
        const double estimate = found.degrees;
        // Sparse lines at and around the estimate find an angle that reads row patterns; dense
        // lines at and near that angle then gather the votes.
        // Large patches are probed more sparsely; one probe samples at most PROBE_SAMPLES pixels.
        const double diagonal = std::hypot(patch.right - patch.left, patch.bottom - patch.top) + 5;
        const double probeSpacing = std::max(PROBE_SPACING, diagonal * diagonal / PROBE_SAMPLES);
        if (probeSpacing > MAX_PROBE_SPACING) continue;
        std::vector<TVote> votes;
        double angle = estimate;
        int best = 0;
        THitBox box;
        // A busy area over most of the view has merged a symbol with the clutter around it, whose
        // edges spoil the mean direction: the picture's own axes are tried after it.
        std::vector<double> estimates{estimate};
        if (2 * (patch.right - patch.left) > bits.width() && 2 * (patch.bottom - patch.top) > bits.height())
            for (const double axis : {0.0, 90.0})
                if (std::abs(std::remainder(axis - estimate, 180.0)) > PROBE_STEP) estimates.push_back(axis);
        for (const double start : estimates) {
            for (const int d : {0, -PROBE_STEP, PROBE_STEP, -2 * PROBE_STEP, 2 * PROBE_STEP}) {
                if (best >= MIN_PROBE_HITS || !affordable(patch, probeSpacing)) break;
                votes.clear();
                THitBox found;
                const int raw = scanner.scan(patch.left, patch.top, patch.right, patch.bottom, start + d, probeSpacing,
                                             votes, &found);
                // Lines across the edges' mean direction that show no two row patterns stacked as a
                // symbol's rows: the patch holds no symbol, or its modules are out of range (a
                // scaled view reads it). Other angles are tried only around some evidence.
                if (d == 0 && (raw == 0 || found.stacked(1) == 0)) break;
                // Only row patterns stacked as a symbol's rows count.
                const int hits = found.stacked(MIN_STACKED) >= MIN_STACKED ? found.distinct : 0;
                if (hits > best) {
                    best = hits;
                    angle = start + d;
                    box = found;
                }
            }
        }
        // Large modules are left to the halved views, where they cost less.
        if (best < MIN_PROBE_HITS || box.empty() || box.module > MAX_DENSE_MODULE) continue;
        // The dense scan covers where the hits were, a few modules around.
        const double margin = 12 * box.module + 4;
        const TPatch near{std::max(patch.left, static_cast<int>(std::max(0.0, box.left - margin))),
                          std::max(patch.top, static_cast<int>(std::max(0.0, box.top - margin))),
                          std::min(patch.right, static_cast<int>(std::min(1e6, box.right + margin))),
                          std::min(patch.bottom, static_cast<int>(std::min(1e6, box.bottom + margin))), 0};
        if (near.right <= near.left || near.bottom <= near.top) continue;
        const double spacing = std::clamp(box.module * 0.5, 1.0, 2.0);
        long long fineBudget = std::min(MAX_FINE_SAMPLES, FDenseBudget);
        votes.clear();
        // The probe's angle first, then outwards.
        for (int i = 0; i <= 2 * FINE_ANGLES; ++i) {
            const int d = i % 2 == 1 ? -(i + 1) / 2 : i / 2;
            const long long c = TScanner::cost(near.left, near.top, near.right, near.bottom, spacing);
            if (c > fineBudget) break;
            fineBudget -= c;
            FDenseBudget -= c;
            scanner.scan(near.left, near.top, near.right, near.bottom, angle + d * FINE_STEP, spacing, votes);
        }
        if (votes.empty()) continue;
        if (auto read = decodeVotes(votes)) reads.push_back(std::move(*read));
    }
    return reads;
}

} // namespace barcode::pdf417
