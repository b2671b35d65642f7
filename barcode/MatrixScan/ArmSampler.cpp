// The Data Matrix arm sampler: each arm's outer edge fitted as a line, its far end found, the
// fourth corner searched for the border that fits best, and the grid sampled through the
// perspective of the four corners.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/Common/ResultPoint.h"
#include "barcode/MatrixScan/ArmSampler.h"
#include "barcode/MatrixScan/SmallestBox.h"
#include "barcode/MatrixScan/SquareSides.h"

namespace barcode::matrixscan {

namespace {

// Whether the pixel under (x, y) is dark; anything outside the matrix, or not a number, is light.
bool darkAt(const TBitMatrix& bits, float x, float y) {
    if (!(x >= 0 && y >= 0 && x < static_cast<float>(bits.width()) && y < static_cast<float>(bits.height())))
        return false;
    return bits.getBit(static_cast<int>(x), static_cast<int>(y));
}

// A straight outer edge of an arm of the L, in the coordinates of the box's corner: the edge's
// distance inward from the box side is offset + slope * (distance along the side).
struct TEdge {
    float offset = 0, slope = 0;
};

// The outer edge of the arm running from `corner` along `along` (unit vector, `length` pixels),
// its dark side towards `inward`: where the shape begins on lines across the arm, fitted by the
// line that most of these points lie on, so that text or a ring touching part of the arm does not
// move it. Nothing when fewer than two thirds of the points agree.
std::optional<TEdge> fitArmEdge(const TBitMatrix& shape, const TResultPoint& corner, const TResultPoint& along,
                                const TResultPoint& inward, float length, float depth) {
    struct TSample {
        float t, s;
    };
    std::vector<TSample> samples;
    const int count = std::clamp(static_cast<int>(length), 8, 64);
    for (int i = 0; i < count; ++i) {
        const float t = length * (0.08f + 0.84f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count));
        for (int k = 0; 0.5f * static_cast<float>(k) < depth; ++k) {
            const float s = 0.5f * static_cast<float>(k);
            const float x = corner.x() + t * along.x() + s * inward.x();
            const float y = corner.y() + t * along.y() + s * inward.y();
            if (darkAt(shape, x, y)) {
                samples.push_back({t, s});
                break;
            }
        }
    }
    if (samples.size() < 6 || 3 * samples.size() < 2 * static_cast<size_t>(count)) return std::nullopt;
    // The line through two samples that most samples lie near; then the least-squares line of those.
    constexpr float NEAR = 1.5f;
    const size_t n = samples.size();
    TEdge best;
    size_t bestInliers = 0;
    constexpr size_t PICKS = 10;
    for (size_t a = 0; a < PICKS; ++a)
        for (size_t b = a + 1; b < PICKS; ++b) {
            const TSample& p = samples[a * (n - 1) / (PICKS - 1)];
            const TSample& q = samples[b * (n - 1) / (PICKS - 1)];
            if (q.t - p.t < length * 0.2f) continue;
            const float slope = (q.s - p.s) / (q.t - p.t);
            const float offset = p.s - slope * p.t;
            size_t inliers = 0;
            for (const TSample& r : samples) inliers += std::abs(offset + slope * r.t - r.s) <= NEAR ? 1 : 0;
            if (inliers > bestInliers) {
                bestInliers = inliers;
                best = {offset, slope};
            }
        }
    if (3 * bestInliers < 2 * static_cast<size_t>(count)) return std::nullopt;
    double st = 0, ss = 0, stt = 0, sts = 0, k = 0;
    for (const TSample& r : samples)
        if (std::abs(best.offset + best.slope * r.t - r.s) <= NEAR) {
            st += r.t;
            ss += r.s;
            stt += static_cast<double>(r.t) * r.t;
            sts += static_cast<double>(r.t) * r.s;
            ++k;
        }
    const double det = k * stt - st * st;
    if (det <= 0) return best;
    const double slope = (k * sts - st * ss) / det;
    const double offset = (ss - slope * st) / k;
    if (!std::isfinite(slope) || !std::isfinite(offset) || std::abs(slope) > 0.5) return std::nullopt;
    // The first dark sample lies up to half a step inside the edge.
    return TEdge{static_cast<float>(offset) - 0.25f, static_cast<float>(slope)};
}

} // namespace

std::vector<TDetectorResult> sampleFromArms(const TBitMatrix& bits, const TIsolated& isolated) {
    const std::optional<TBox> box = smallestBox(isolated);
    if (!box || std::max(box->sideU, box->sideV) > 1.6f * std::min(box->sideU, box->sideV)) return {};
    const TBitMatrix& shape = isolated.shape;
    // Candidates by score, the best first.
    std::vector<std::pair<float, TDetectorResult>> found;
    constexpr float ENOUGH = 0.78f;
    constexpr size_t KEPT = 3;
    for (size_t k = 0; k < 4; ++k) {
        const TResultPoint& c0 = box->outline[k];
        const TResultPoint& end1 = box->outline[(k + 1) % 4];
        const TResultPoint& end2 = box->outline[(k + 3) % 4];
        const float length1 = TResultPointHelpers::distance(c0, end1);
        const float length2 = TResultPointHelpers::distance(c0, end2);
        if (!(length1 >= 8) || !(length2 >= 8)) continue;
        const TResultPoint e1((end1.x() - c0.x()) / length1, (end1.y() - c0.y()) / length1);
        const TResultPoint e2((end2.x() - c0.x()) / length2, (end2.y() - c0.y()) / length2);
        // Arm 1 runs along e1 and is thick towards e2; arm 2 the other way round.
        const std::optional<TEdge> edge1 = fitArmEdge(shape, c0, e1, e2, length1, 0.35f * length2);
        if (!edge1) continue;
        const std::optional<TEdge> edge2 = fitArmEdge(shape, c0, e2, e1, length2, 0.35f * length1);
        if (!edge2) continue;
        // In box coordinates (t along e1, u along e2): arm 1's edge is u = o1 + s1 t, arm 2's t = o2 + s2 u.
        const float denominator = 1 - edge1->slope * edge2->slope;
        if (!(std::abs(denominator) > 0.5f)) continue;
        const float tc = (edge2->offset + edge2->slope * edge1->offset) / denominator;
        const float uc = edge1->offset + edge1->slope * tc;
        const auto at = [&](float t, float u) {
            return TResultPoint(c0.x() + t * e1.x() + u * e2.x(), c0.y() + t * e1.y() + u * e2.y());
        };
        // Each arm's far end: the last dark pixel on a line a little inside its outer edge, before a
        // light gap; the arm's thickness is measured at its middle.
        const auto armEnd = [&](const TResultPoint& along, const TResultPoint& inward, float length) {
            const TResultPoint start = at(tc, uc);
            // The median over a few places, as modules next to the arm thicken it here and there.
            std::array<float, 7> thicknesses{};
            for (size_t i = 0; i < thicknesses.size(); ++i) {
                const float t = length * (0.2f + 0.1f * static_cast<float>(i));
                const TResultPoint from(start.x() + along.x() * t, start.y() + along.y() * t);
                for (int k = 1; 0.5f * static_cast<float>(k) < length / 4; ++k) {
                    const float s = 0.5f * static_cast<float>(k);
                    if (darkAt(shape, from.x() + s * inward.x(), from.y() + s * inward.y()))
                        thicknesses[i] = s;
                    else if (s > 1.5f)
                        break;
                }
            }
            std::nth_element(thicknesses.begin(), thicknesses.begin() + 3, thicknesses.end());
            const float thickness = thicknesses[3];
            const float inset = std::max(0.5f, thickness / 2);
            float last = -1;
            for (int k = 0; 0.5f * static_cast<float>(k) < length * 1.2f; ++k) {
                const float t = 0.5f * static_cast<float>(k);
                const float x = start.x() + t * along.x() + inset * inward.x();
                const float y = start.y() + t * along.y() + inset * inward.y();
                if (darkAt(shape, x, y))
                    last = t;
                else if (last >= 0 && t - last > std::max(2.0f, 1.5f * thickness))
                    break;
            }
            last = std::max(last, 0.0f);
            return std::pair{TResultPoint(start.x() + (last + 0.5f) * along.x(), start.y() + (last + 0.5f) * along.y()),
                             thickness};
        };
        // The arms' directions: along their fitted edges.
        const auto unit = [](float x, float y) {
            const float norm = std::sqrt(x * x + y * y);
            return TResultPoint(x / norm, y / norm);
        };
        const TResultPoint along1 = unit(e1.x() + edge1->slope * e2.x(), e1.y() + edge1->slope * e2.y());
        const TResultPoint along2 = unit(e2.x() + edge2->slope * e1.x(), e2.y() + edge2->slope * e1.y());
        const auto [endA, thickA] = armEnd(along1, e2, length1);
        const auto [endB, thickB] = armEnd(along2, e1, length2);
        const TResultPoint corner = at(tc, uc);
        const float armA = TResultPointHelpers::distance(corner, endA);
        const float armB = TResultPointHelpers::distance(corner, endB);
        if (!(armA >= 8) || !(armB >= 8) || std::max(armA, armB) > 1.4f * std::min(armA, armB)) continue;
        const float thickness = std::max(1.0f, (thickA + thickB) / 2);
        const float armLength = (armA + armB) / 2;
        // An arm is one module thick, and the smallest symbol ten modules wide.
        if (7 * thickness > armLength || std::max(thickA, thickB) > 2 * std::min(thickA, thickB) + 1) continue;
        // Arm 1 ends at the top-left corner, arm 2 at the bottom-right one (as in sampleFromOutline).
        const TResultPoint across(endA.x() + endB.x() - corner.x(), endA.y() + endB.y() - corner.y());
        for (int side : SQUARE_SIDES) {
            const float module = armLength / static_cast<float>(side);
            if (module < 1.5f) break;
            // The arm is one module thick, give or take the binarizer's bias.
            if (module > 1.7f * thickness + 1 || module < 0.6f * thickness - 1) continue;
            // Corners [top-left, top-right, bottom-right, bottom-left]; the L's corner stays put.
            std::array<TResultPoint, 4> quad = {endA, across, endB, corner};
            const auto transformOf = [](const std::array<TResultPoint, 4>& q) {
                return TPerspectiveTransform::squareToQuadrilateral(q[0].x(), q[0].y(), q[1].x(), q[1].y(), q[2].x(),
                                                                    q[2].y(), q[3].x(), q[3].y());
            };
            // How well the border shows: three looks along each border module (its middle and a
            // third of a module to either side), so that a grid off by part of a module scores less.
            std::vector<float> points;
            const auto borderScore = [&](const std::array<TResultPoint, 4>& q) {
                points.clear();
                const float low = 0.5f / static_cast<float>(side), high = 1 - low;
                for (int i = 0; i < side; ++i)
                    for (float shift : {-0.3f, 0.0f, 0.3f}) {
                        const float m = (static_cast<float>(i) + 0.5f + shift) / static_cast<float>(side);
                        points.insert(points.end(), {low, m, m, high, m, low, high, m});
                    }
                transformOf(q).transformPoints(points);
                int matches = 0;
                for (size_t j = 0; j < points.size() / 8; ++j) {
                    const float* p = points.data() + 8 * j;
                    const bool even = (j / 3) % 2 == 0;
                    matches += darkAt(bits, p[0], p[1]) ? 1 : 0;         // solid left side
                    matches += darkAt(bits, p[2], p[3]) ? 1 : 0;         // solid bottom side
                    matches += darkAt(bits, p[4], p[5]) == even ? 1 : 0; // alternating top side
                    matches += darkAt(bits, p[6], p[7]) != even ? 1 : 0; // alternating right side
                }
                return static_cast<float>(matches) / static_cast<float>(12 * side);
            };
            float sideBest = borderScore(quad);
            if (sideBest < 0.6f) continue;
            // The far corner first (a 7 x 7 search over two modules), then each arm's end along its
            // arm, then the far corner again, finer.
            const auto improve = [&](size_t which, const TResultPoint& stepA, const TResultPoint& stepB, int reach) {
                const TResultPoint start = quad[which];
                TResultPoint bestPoint = start;
                for (int i = -reach; i <= reach; ++i)
                    for (int j = -reach; j <= reach; ++j) {
                        if (i == 0 && j == 0) continue;
                        quad[which] = TResultPoint(
                            start.x() + static_cast<float>(i) * stepA.x() + static_cast<float>(j) * stepB.x(),
                            start.y() + static_cast<float>(i) * stepA.y() + static_cast<float>(j) * stepB.y());
                        const float score = borderScore(quad);
                        if (score > sideBest) {
                            sideBest = score;
                            bestPoint = quad[which];
                        }
                    }
                quad[which] = bestPoint;
            };
            const float third = module / 3;
            const TResultPoint none(0, 0);
            improve(1, TResultPoint(third, 0), TResultPoint(0, third), 3);
            if (sideBest < ENOUGH - 0.1f) continue;
            improve(0, TResultPoint(along1.x() * third, along1.y() * third), none, 3);
            improve(2, TResultPoint(along2.x() * third, along2.y() * third), none, 3);
            improve(1, TResultPoint(third / 2, 0), TResultPoint(0, third / 2), 1);
            if (sideBest < ENOUGH) continue;
            points.clear();
            for (int row = 0; row < side; ++row)
                for (int col = 0; col < side; ++col)
                    points.insert(points.end(), {(static_cast<float>(col) + 0.5f) / static_cast<float>(side),
                                                 (static_cast<float>(row) + 0.5f) / static_cast<float>(side)});
            transformOf(quad).transformPoints(points);
            TBitMatrix grid(side);
            int dark = 0;
            for (int row = 0; row < side; ++row)
                for (int col = 0; col < side; ++col) {
                    const size_t i =
                        2 * (static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(col));
                    if (darkAt(bits, points[i], points[i + 1])) {
                        grid.setBit(col, row, true);
                        ++dark;
                    }
                }
            // A solid blob or an empty frame is no symbol: data modules are about half dark.
            if (5 * dark > 4 * side * side || 5 * dark < side * side) continue;
            found.emplace_back(sideBest, TDetectorResult{std::move(grid), {quad[0], quad[3], quad[2], quad[1]}});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<TDetectorResult> result;
    for (auto& candidate : found) {
        if (result.size() >= KEPT) break;
        result.push_back(std::move(candidate.second));
    }
    return result;
}

} // namespace barcode::matrixscan
