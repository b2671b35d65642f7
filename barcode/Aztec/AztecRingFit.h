#pragma once
// The perspective of an Aztec core from its rings: rays from the bullseye centre find the ring
// edges, and a map from module coordinates to pixels is fitted to them. Internal to the Aztec
// locator.

#include <array>
#include <optional>
#include <vector>

#include "barcode/Aztec/AztecLocator.h"
#include "barcode/Common/BitMatrix.h"

namespace barcode::aztec {

// A ray from the bullseye centre: its direction and the distances along it of the first ring edges.
struct TRay {
    double dx = 0;
    double dy = 0;
    double angle = 0;
    std::array<double, 6> edge{};
    int edges = 0;
};

// Rays in 64 directions from (cx, cy) out past the rings, each with up to six edges.
std::vector<TRay> castRays(const TBitMatrix& image, double cx, double cy, double module);

// The map from module coordinates to pixels fitted to the edges of the first `rings` rings (each
// edge a square of half side 0.5, 1.5, ... modules).
std::optional<THomography> fitRings(const std::vector<TRay>& rays, int rings, double cx, double cy, double module,
                                    bool affine = false);

// Modules of rings `from`..`to` that differ from the bullseye (even rings dark).
int ringMismatches(const TBitMatrix& image, const THomography& h, int from, int to);

} // namespace barcode::aztec
