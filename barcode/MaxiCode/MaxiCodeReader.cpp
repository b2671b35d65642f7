// The reader runs the locator's stages on each bullseye: pose, turns, placements near each turn
// (refined and tilted when the plain ones do not read), then the corners of the symbol read.

#include "barcode/MaxiCode/MaxiCodeReader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "barcode/MaxiCode/MaxiCodeDecoder.h"
#include "barcode/MaxiCode/MaxiCodeGeometry.h"
#include "barcode/MaxiCode/MaxiCodePose.h"
#include "barcode/MaxiCode/MaxiCodeRefine.h"
#include "barcode/MaxiCode/MaxiCodeSampling.h"
#include "barcode/MaxiCode/MaxiCodeTurns.h"

namespace barcode::maxicode {

std::vector<TMatrixRead> TMaxiCodeReader::read(const TBitMatrix& bits, const THints& /*hints*/) {
    std::vector<TMatrixRead> reads;
    // The primary message's modules at each row pitch, made once a bullseye is found.
    std::vector<TPrimaryModule> primary0;
    std::vector<TPrimaryModule> primary1;
    for (const TBullseye& bullseye : findBullseyes(bits)) {
        const auto pose = measurePose(bits, bullseye.x, bullseye.y, bullseye.module);
        if (!pose) continue;
        const bool seen = std::any_of(reads.begin(), reads.end(), [&](const TMatrixRead& r) {
            const double mx = (r.points[0].x() + r.points[2].x()) / 2;
            const double my = (r.points[0].y() + r.points[2].y()) / 2;
            return std::hypot(mx - pose->cx, my - pose->cy) < 10 * bullseye.module;
        });
        if (seen) continue;
        if (primary0.empty()) {
            primary0 = primaryModules(ROW_PITCHES[0]);
            primary1 = primaryModules(ROW_PITCHES[1]);
        }
        std::optional<TMaxiCodeContent> content;
        TPlacement placement{};
        int primaryReads = 0; // placements whose primary message corrected
        double pitch = ROW_PITCHES[0];
        const double module = std::sqrt(std::abs(pose->m[0][0] * pose->m[1][1] - pose->m[0][1] * pose->m[1][0]));
        const auto tryPlacement = [&](double rowPitch) {
            // The primary message first: most placements tried are off, and it is 120 of the 990 modules.
            auto primary = primaryCodewords(bits, placement, rowPitch == ROW_PITCHES[0] ? primary0 : primary1);
            if (!correctPrimary(primary)) return false;
            ++primaryReads;
            auto codewords = gridCodewords(sampleGrid(bits, placement, rowPitch));
            if (!codewords || !correctPrimary(*codewords)) return false;
            content = decodeCodewords(*codewords);
            pitch = rowPitch;
            return content.has_value();
        };
        const auto attempt = [&](const TTurn& turn, double dTurn, double scale, double rowPitch, double g, double h) {
            placement = place(*pose, turn.angle + dTurn, turn.mirrored, scale * turn.scale);
            placement.g = g;
            placement.h = h;
            placement.module = module;
            return tryPlacement(rowPitch);
        };
        bool refined = false;
        const auto tryTurn = [&](const TTurn& turn) {
            const int primaryReadsBefore = primaryReads;
            // Small changes of scale, turn and row pitch first, then perspective.
            static constexpr std::array<double, 5> SCALES = {1.0, 0.98, 1.02, 0.96, 1.04};
            static constexpr std::array<double, 3> TURNS = {0.0, -0.012, 0.012};
            for (double rowPitch : ROW_PITCHES)
                for (double scale : SCALES)
                    for (double dTurn : TURNS)
                        if (attempt(turn, dTurn, scale, rowPitch, 0, 0)) return true;
            // The sharpest placement near the first one, then perspectives. The costly refinement
            // only where a placement of this turn already read the primary message, which is near the
            // bullseye: the turn is then right and only the outer modules are off. Once a bullseye.
            if (!refined && primaryReads > primaryReadsBefore) {
                refined = true;
                TPlacement start = place(*pose, turn.angle, turn.mirrored, turn.scale);
                start.module = module;
                placement = refine(bits, start, ROW_PITCHES[0]);
                if (tryPlacement(ROW_PITCHES[0])) return true;
            }
            static constexpr std::array<double, 6> TILTS = {-0.004, 0.004, -0.008, 0.008, -0.012, 0.012};
            for (double g : TILTS)
                for (double h : TILTS)
                    if (attempt(turn, 0, 1, ROW_PITCHES[0], g, h)) return true;
            for (double g : TILTS)
                if (attempt(turn, 0, 1, ROW_PITCHES[0], g, 0) || attempt(turn, 0, 1, ROW_PITCHES[0], 0, g)) return true;
            return false;
        };
        const auto turns = findTurns(bits, *pose);
        if (!std::any_of(turns.begin(), turns.end(), tryTurn)) continue;
        {
            const double top = -(CENTRE_ROW + 0.5) * pitch;
            const double bottom = (GRID_HEIGHT - CENTRE_ROW - 0.5) * pitch;
            const double left = -CENTRE_COLUMN;
            const double right = GRID_WIDTH - CENTRE_COLUMN;
            std::vector<TResultPoint> points;
            for (T2 corner : {T2{left, top}, T2{right, top}, T2{right, bottom}, T2{left, bottom}}) {
                const T2 p = placement.map(corner.x, corner.y);
                points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
            }
            std::vector<uint8_t> raw(content->codewords.begin(), content->codewords.end());
            TDecoderResult decoded(std::move(raw), content->text, {}, content->enhanced ? "enhanced" : "standard");
            decoded.ErrorsCorrected = content->errorsCorrected;
            decoded.UnknownEcis = content->unknownEcis;
            TSymbolDetails details;
            details.mode = content->mode;
            details.structuredAppendIndex = content->structuredAppendIndex;
            details.structuredAppendCount = content->structuredAppendCount;
            reads.push_back({std::move(decoded), std::move(points), TBarcodeFormat::MAXICODE, details});
        }
    }
    return reads;
}

} // namespace barcode::maxicode
