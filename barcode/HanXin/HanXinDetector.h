#pragma once
// Finds Han Xin symbols in a black-and-white view. Each corner holds a finder pattern: two
// nested L-shaped lines one module wide around a 3 x 3 square, so that a line through the square
// and across the L's arms shows dark, light, dark, light runs of one module and the square's
// three. The top left, top right and bottom right finders have their L's corner on the symbol's
// corner; the bottom left one is turned so that its square sits on the corner. A finder's square
// centre and the side its L lies on, seen along rows and columns, give the symbol's corners.

#include <array>
#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::hanxin {

// A finder's square centre, its module size, and the side (-1 or +1 along the view's x and y)
// on which its L's corner lies.
struct TFinder {
    float x = 0;
    float y = 0;
    float module = 0;
    int sx = 0;
    int sy = 0;
    int hits = 0;
};

// Finders in the view, the most often seen first, at most `maxCount`.
std::vector<TFinder> findFinders(const TBitMatrix& image, int maxCount);

// The finders at the symbol's corners (indices into the finder list, -1 where not seen), in the
// order top left, top right, bottom right, bottom left, and the side length they suggest.
struct TArrangement {
    std::array<int, 4> roles{-1, -1, -1, -1};
    float dimension = 0;
};

// The ways two finders can be the ends of a symbol's diagonal, each with the other corners'
// finders where they are found; the likeliest (more finders) first.
std::vector<TArrangement> arrangementsOf(const std::vector<TFinder>& finders);

// The side lengths worth trying for an arrangement, the likeliest first.
std::vector<int> dimensionsFor(const TArrangement& arrangement);

// A grid sampled for an arrangement at one side length, and its corners in the view.
struct TGridCandidate {
    TBitMatrix grid;
    std::array<TResultPoint, 4> corners;
    std::array<int, 4> roles{-1, -1, -1, -1}; // the finders used
};

std::optional<TGridCandidate> sampleArrangement(const TBitMatrix& image, const std::vector<TFinder>& finders,
                                                const TArrangement& arrangement, int dimension);

} // namespace barcode::hanxin
