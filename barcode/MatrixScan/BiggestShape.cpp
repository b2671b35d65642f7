// Shape isolation: a window's dark runs joined into shapes by union-find, the biggest one that
// keeps off the window's edge kept with the shapes inside its box.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "barcode/Common/BitArray.h"
#include "barcode/MatrixScan/BiggestShape.h"

namespace barcode::matrixscan {

std::optional<TIsolated> isolateBiggest(const TBitMatrix& bits) {
    const int width = bits.width(), height = bits.height();
    // The dark runs of each row, joined into shapes (eight neighbours) by union-find; a shape's
    // root is its first run in reading order, so shapes keep the order of their first pixel.
    struct TRun {
        int y, left, right; // inclusive
    };
    std::vector<TRun> runs;
    std::vector<size_t> rowStart(static_cast<size_t>(height) + 1, 0);
    TBitArray row(width);
    for (int y = 0; y < height; ++y) {
        rowStart[static_cast<size_t>(y)] = runs.size();
        bits.getRow(y, row);
        for (int x = row.getNextSet(0); x < width;) {
            const int end = row.getNextUnset(x);
            runs.push_back({y, x, end - 1});
            x = row.getNextSet(end);
        }
    }
    rowStart[static_cast<size_t>(height)] = runs.size();
    std::vector<size_t> parent(runs.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    const auto find = [&parent](size_t i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    for (int y = 1; y < height; ++y) {
        size_t q = rowStart[static_cast<size_t>(y - 1)];
        const size_t qEnd = rowStart[static_cast<size_t>(y)];
        for (size_t r = rowStart[static_cast<size_t>(y)]; r < rowStart[static_cast<size_t>(y) + 1]; ++r) {
            // Runs above that end before this one's left neighbour cannot touch this or later runs.
            while (q < qEnd && runs[q].right < runs[r].left - 1) ++q;
            for (size_t k = q; k < qEnd && runs[k].left <= runs[r].right + 1; ++k) {
                const size_t a = find(r), b = find(k);
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    struct TShape {
        int left, top, right, bottom, pixels;
        bool edge;
    };
    std::vector<TShape> shapes(runs.size()); // by root run
    for (size_t i = 0; i < runs.size(); ++i) {
        const TRun& run = runs[i];
        const size_t root = find(i);
        parent[i] = root;
        TShape& shape = shapes[root];
        if (root == i) shape = {run.left, run.y, run.right, run.y, 0, false};
        shape.left = std::min(shape.left, run.left);
        shape.right = std::max(shape.right, run.right);
        shape.top = std::min(shape.top, run.y);
        shape.bottom = std::max(shape.bottom, run.y);
        shape.pixels += run.right - run.left + 1;
        if (run.left == 0 || run.y == 0 || run.right == width - 1 || run.y == height - 1) shape.edge = true;
    }
    // Shapes cut by the window's edge are taken as touching it: a ring or a neighbour.
    const TShape* biggest = nullptr;
    size_t biggestId = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (parent[i] != i) continue;
        const TShape& shape = shapes[i];
        const bool nearEdge =
            shape.left <= 1 || shape.top <= 1 || shape.right >= width - 2 || shape.bottom >= height - 2;
        if (!shape.edge && !nearEdge && (biggest == nullptr || shape.pixels > biggest->pixels)) {
            biggest = &shape;
            biggestId = i;
        }
    }
    if (biggest == nullptr || biggest->right - biggest->left < 8 || biggest->bottom - biggest->top < 8)
        return std::nullopt;
    // Only shapes inside the biggest one's box (and its margin) are kept.
    const int margin = 1;
    TBitMatrix out(width, height);
    TBitMatrix shape(width, height);
    std::vector<TResultPoint> rowEnds;
    for (int y = std::max(0, biggest->top - margin); y <= std::min(height - 1, biggest->bottom + margin); ++y) {
        int first = -1, last = -1;
        for (size_t i = rowStart[static_cast<size_t>(y)]; i < rowStart[static_cast<size_t>(y) + 1]; ++i) {
            const TRun& run = runs[i];
            const TShape& owner = shapes[parent[i]];
            if (owner.left >= biggest->left - margin && owner.right <= biggest->right + margin &&
                owner.top >= biggest->top - margin && owner.bottom <= biggest->bottom + margin)
                out.setRegion(run.left, y, run.right - run.left + 1, 1);
            if (parent[i] != biggestId) continue;
            shape.setRegion(run.left, y, run.right - run.left + 1, 1);
            if (first < 0) first = run.left;
            last = run.right;
        }
        if (first < 0) continue;
        rowEnds.emplace_back(static_cast<float>(first) + 0.5f, static_cast<float>(y) + 0.5f);
        if (last != first) rowEnds.emplace_back(static_cast<float>(last) + 0.5f, static_cast<float>(y) + 0.5f);
    }
    return TIsolated{std::move(out), std::move(rowEnds), biggest->pixels, std::move(shape)};
}

} // namespace barcode::matrixscan
