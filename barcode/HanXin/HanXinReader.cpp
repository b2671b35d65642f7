/*
 * Turns one black-and-white view into Han Xin reads. Finders are located once and grouped into
 * arrangements; each arrangement is sampled as a grid at its suggested side lengths until one
 * decodes. A shared table of used finders keeps a decoded symbol from being read again through
 * another arrangement, so the order of the arrangements decides which reading wins.
 */
#include "barcode/HanXin/HanXinReader.h"

#include <algorithm>

#include "barcode/Common/Exceptions.h"
#include "barcode/HanXin/HanXinDecoder.h"
#include "barcode/HanXin/HanXinDetector.h"

namespace barcode::hanxin {

namespace {

// Finders examined per view.
constexpr int MAX_FINDERS = 100;

} // namespace

std::vector<TMatrixRead> THanXinReader::read(const TBitMatrix& bits, const THints&) {
    std::vector<TMatrixRead> reads;
    try {
        const std::vector<TFinder> finders = findFinders(bits, MAX_FINDERS);
        if (finders.size() < 2) return reads;
        std::vector<bool> used(finders.size(), false);
        for (const TArrangement& arrangement : arrangementsOf(finders)) {
            // A role of -1 has no finder and must be ruled out before the cast, or it would index
            // far outside the table.
            if (std::any_of(arrangement.roles.begin(), arrangement.roles.end(),
                            [&](int role) { return role >= 0 && used[static_cast<size_t>(role)]; }))
                continue;
            for (int dimension : dimensionsFor(arrangement)) {
                std::optional<TGridCandidate> candidate = sampleArrangement(bits, finders, arrangement, dimension);
                if (!candidate) continue;
                std::optional<TDecoderResult> decoded = decodeGrid(candidate->grid);
                if (!decoded) continue;
                // Finders are marked only after a decode, so a failed arrangement leaves them free
                // for later ones.
                for (int role : candidate->roles)
                    if (role >= 0) used[static_cast<size_t>(role)] = true;
                reads.push_back({std::move(*decoded),
                                 std::vector<TResultPoint>(candidate->corners.begin(), candidate->corners.end()),
                                 TBarcodeFormat::HAN_XIN,
                                 {}});
                break;
            }
        }
    } catch (const EBarcodeError&) {
        // a malformed candidate ends the search in this view; what was read stays
    }
    return reads;
}

} // namespace barcode::hanxin
