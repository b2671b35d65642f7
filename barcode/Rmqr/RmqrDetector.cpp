// The rMQR detector: each finder's frame tried at its four quarter turns; along the traced top and
// left edges the timing tells the size, the sub-finder is found at the far corner, and the
// perspective fitted to the points found samples the grid.

#include "barcode/Rmqr/RmqrDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "barcode/Common/Exceptions.h"
#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/Model/DefaultGridSampler.h"
#include "barcode/Rmqr/RmqrEdgeTrace.h"
#include "barcode/Rmqr/RmqrFinderFrame.h"
#include "barcode/Rmqr/RmqrFinders.h"
#include "barcode/Rmqr/RmqrGeometry.h"
#include "barcode/Rmqr/RmqrGridFit.h"
#include "barcode/Rmqr/RmqrTiming.h"
#include "barcode/Rmqr/RmqrVersion.h"

namespace barcode::rmqr {

namespace {

// The sub-finder and what surrounds it (the light quiet zone beyond the last row and column,
// the timing modules just before it on the bottom row and the right column) around a predicted
// centre: the middle of the best positions in a window of two modules each way, and the score
// out of 38 there.
std::pair<TVec, int> findSubFinder(const TBitMatrix& image, TVec predicted, TVec u, TVec v, int height) {
    int bestScore = -1;
    TVec sum{};
    int count = 0;
    auto at = [&](TVec centre, int i, int j) {
        return darkAt(image, centre + static_cast<float>(i) * u + static_cast<float>(j) * v);
    };
    // In a symbol seven modules high the module above the pattern belongs to the corner pattern.
    const bool aboveDark = height == 7;
    for (int dj = -8; dj <= 8; ++dj)
        for (int di = -8; di <= 8; ++di) {
            const TVec centre = predicted + (0.25f * static_cast<float>(di)) * u + (0.25f * static_cast<float>(dj)) * v;
            int score = (at(centre, -3, 2) ? 0 : 1) + (at(centre, 2, -3) == aboveDark ? 1 : 0);
            for (int j = -2; j <= 3; ++j)
                for (int i = -2; i <= 3; ++i) {
                    const bool dark = i < 3 && j < 3 && std::max(std::abs(i), std::abs(j)) != 1;
                    score += at(centre, i, j) == dark ? 1 : 0;
                }
            if (score > bestScore) {
                bestScore = score;
                sum = centre;
                count = 1;
            } else if (score == bestScore) {
                sum = sum + centre;
                ++count;
            }
        }
    return {(1.0f / static_cast<float>(count)) * sum, bestScore};
}

std::optional<TRmqrCandidate> locate(const TBitMatrix& image, const TFrame& frame) {
    // Centre of the corner module (0, 0).
    const TVec origin = frame.centre - 3.0f * frame.u - 3.0f * frame.v;
    // Perspective may stretch the far end: room for modules up to half as long again.
    const TTrace topTrace = traceEdge(image, origin, frame.u, -1.0f * frame.v, 210);
    const std::vector<TRun>& top = topTrace.runs;
    if (top.size() < 4 || !top[0].dark) return std::nullopt;
    const float topModule = length(frame.u);
    const float finderTop = runModules(top, 0, topModule);
    if (finderTop < 5.5f || finderTop > 8.5f) return std::nullopt;
    const int width = measureWidth(top);
    if (width == 0) return std::nullopt;

    const TTrace leftTrace = traceEdge(image, topTrace.origin, frame.v, -1.0f * frame.u, 20);
    const std::vector<TRun>& left = leftTrace.runs;
    if (left.size() < 2 || !left[0].dark) return std::nullopt;
    const int height = measureHeight(left, length(frame.v));
    if (height == 0) return std::nullopt;
    if (rmqrVersionIndex(width, height) < 0) return std::nullopt;

    // Centres of the last module of the top row and of the left column, on the traced lines.
    const auto lastDarkEnd = [](const std::vector<TRun>& runs) { return runs[runs.size() - 2].end; };
    const TVec topRight = topTrace.origin + (lastDarkEnd(top) - 0.5f * topModule) * topTrace.direction;
    const TVec bottomLeft = leftTrace.origin + (lastDarkEnd(left) - 0.5f * length(frame.v)) * leftTrace.direction;
    // The corner module sits where the two traced lines cross.
    TVec corner = leftTrace.origin;
    const TVec dt = topTrace.direction;
    const TVec dl = leftTrace.direction;
    const float det = dt.x * dl.y - dt.y * dl.x;
    if (std::abs(det) > 0.3f) {
        const TVec diff = leftTrace.origin - topTrace.origin;
        const float t = (diff.x * dl.y - diff.y * dl.x) / det;
        corner = topTrace.origin + t * dt;
    }

    const TVec u = (1.0f / static_cast<float>(width - 1)) * (topRight - corner);
    const TVec v = (1.0f / static_cast<float>(height - 1)) * (bottomLeft - corner);
    // The bottom row ends in the sub-finder's five modules: where they end tells where the
    // sub-finder is under perspective better than the parallelogram of the other three corners.
    const TTrace bottomTrace = traceEdge(image, bottomLeft, u, v, width * 3 / 2);
    const auto bottomSpans = expectedBottomRuns(width, height);
    const auto bottomRuns = matchRuns(bottomTrace.runs, bottomSpans);
    TVec predicted = corner + static_cast<float>(width - 3) * u + static_cast<float>(height - 3) * v;
    TVec localU = u;
    TVec localV = v;
    if (bottomRuns) {
        const TRun& last = *bottomRuns->back();
        const float module = (last.end - last.start) / 5.0f;
        const TVec bottomRight = bottomTrace.origin + (last.end - 0.5f * module) * bottomTrace.direction;
        localU = module * bottomTrace.direction;
        localV = (1.0f / static_cast<float>(height - 1)) * (bottomRight - topRight);
        predicted = bottomRight - 2.0f * localU - 2.0f * localV;
    }
    const auto [subFinder, score] = findSubFinder(image, predicted, localU, localV, height);
    if (score < 35) return std::nullopt;

    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    std::vector<TMatch> matches{{{3.5f, 3.5f}, frame.centre},
                                {{w - 2.5f, h - 2.5f}, subFinder},
                                {{0.5f, h - 0.5f}, bottomLeft},
                                {{0.5f, 0.5f}, corner}};
    // Every timing module of the top row, and of the bottom row when it reads as it should.
    const auto topRuns = matchRuns(top, expectedTopRuns(width));
    const auto topSpans = expectedTopRuns(width);
    for (size_t i = 0; topRuns && i < topRuns->size(); ++i)
        matches.push_back(
            {{static_cast<float>(topSpans[i].first + topSpans[i].last + 1) / 2.0f, 0.5f}, (*topRuns)[i]->middle});
    for (size_t i = 0; bottomRuns && i < bottomRuns->size(); ++i)
        matches.push_back({{static_cast<float>(bottomSpans[i].first + bottomSpans[i].last + 1) / 2.0f, h - 0.5f},
                           (*bottomRuns)[i]->middle});

    try {
        auto transform = fitTransform(matches, w);
        if (!transform) return std::nullopt;
        auto grid = TDefaultGridSampler::sampleGrid(image, width, height, *transform);
        if (!grid) return std::nullopt;
        std::array<float, 8> corners{0, 0, w, 0, w, h, 0, h};
        transform->transformPoints(corners);
        TRmqrCandidate candidate{std::move(*grid), {}};
        for (size_t i = 0; i < corners.size(); i += 2) candidate.points.emplace_back(corners[i], corners[i + 1]);
        return candidate;
    } catch (const EBarcodeError&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<TRmqrCandidate> detectRmqr(const TBitMatrix& image, size_t maxCandidates) {
    std::vector<TRmqrCandidate> candidates;
    for (const TFinder& finder : findFinders(image)) {
        const auto frame = fitFinder(image, finder);
        if (!frame) continue;
        TFrame turned = *frame;
        for (int quarter = 0; quarter < 4 && candidates.size() < maxCandidates; ++quarter) {
            if (auto candidate = locate(image, turned)) candidates.push_back(std::move(*candidate));
            turned.u = quarterTurn(turned.u);
            turned.v = quarterTurn(turned.v);
        }
    }
    return candidates;
}

} // namespace barcode::rmqr
