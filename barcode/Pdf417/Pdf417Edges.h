#pragma once
// Straight pieces of PDF417 start and stop edges, chained from the sightings of their patterns.

#include <cstddef>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Pdf417/Pdf417PatternHits.h"
#include "barcode/Pdf417/Pdf417Point.h"

namespace barcode::pdf417::locator {

// A straight piece of a start or stop edge.
struct TEdge {
    TPoint a, b;      // its two ends
    TPoint reading;   // unit vector across the edge in reading direction (start to stop)
    float module = 0; // module size across the edge
    std::size_t hits = 0;
    TKind kind = TKind::Start;
    TPoint centre() const { return (a + b) * 0.5F; }
};

// The edges that the sightings of one kind, line direction and reading direction make: sightings
// on nearby lines that continue each other, three at least.
std::vector<TEdge> chainHits(std::vector<THit>& hits, TKind kind, int step);

// Moves the ends of an edge outwards as far as the lines across it still show its pattern: the
// scan lines lose the pattern near the ends when they cross the edge aslant.
void extendEdge(const TBitMatrix& image, TEdge& edge);

} // namespace barcode::pdf417::locator
