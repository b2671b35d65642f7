// Run lengths of a view's rows, columns and diagonals, read word by word, and of any line sampled
// through it, for the PDF417 locator.
#include "barcode/Pdf417/Pdf417Runs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace barcode::pdf417::locator {

void rowRuns(const TBitMatrix& image, int y, TRuns& runs) {
    runs.edges.clear();
    const int width = image.width();
    const auto& bits = image.bits();
    const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.rowSize());
    runs.firstBar = image.getBit(0, y);
    runs.edges.push_back(0);
    bool colour = runs.firstBar;
    int x = 0;
    while (x < width) {
        uint32_t word = bits[base + static_cast<std::size_t>(x >> 5)] >> (x & 31);
        if (colour) word = ~word;
        const int avail = 32 - (x & 31);
        // bits of `word` past `avail` are zero after the shift (or one after the inversion)
        const int run = std::min(avail, std::countr_zero(word));
        if (run >= avail) {
            x += avail;
            continue;
        }
        x += run;
        if (x >= width) break;
        runs.edges.push_back(x);
        colour = !colour;
    }
    runs.edges.push_back(width);
}

// Runs of the columns x = first, first + step, ...: the rows are read word by word once, and only
// the words where a scanned column changes colour cost more.
void columnRuns(const TBitMatrix& image, int first, int step, float density, std::vector<TRuns>& columns) {
    const int width = image.width();
    const int height = image.height();
    const int rowSize = image.rowSize();
    const auto& bits = image.bits();
    columns.clear();
    std::vector<uint32_t> masks(static_cast<std::size_t>(rowSize), 0);
    for (int x = first; x < width; x += step) masks[static_cast<std::size_t>(x >> 5)] |= 1u << (x & 31);
    const int count = first < width ? (width - 1 - first) / step + 1 : 0;
    columns.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TRuns& runs = columns[static_cast<std::size_t>(i)];
        runs.firstBar = image.getBit(first + i * step, 0);
        runs.edges.reserve(static_cast<std::size_t>(density * static_cast<float>(height)) + 8);
        runs.edges.push_back(0);
    }
    for (int y = 1; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(rowSize);
        for (int w = 0; w < rowSize; ++w) {
            const std::size_t i = static_cast<std::size_t>(w);
            uint32_t changed = (bits[row + i] ^ bits[row - static_cast<std::size_t>(rowSize) + i]) & masks[i];
            while (changed) {
                const int x = w * 32 + std::countr_zero(changed);
                changed &= changed - 1;
                columns[static_cast<std::size_t>((x - first) / step)].edges.push_back(y);
            }
        }
    }
    for (TRuns& runs : columns) runs.edges.push_back(height);
}

// Runs of the diagonals x - y = c (`anti`: x + y = c) for c = first, first + step, ..., from
// their top ends downwards, outside light. Like the columns, the rows are read word by word once:
// a diagonal changes colour where a row differs from the row above moved by one pixel.
void diagonalRuns(const TBitMatrix& image, bool anti, int first, int step, float density,
                  std::vector<TRuns>& diagonals) {
    const int width = image.width();
    const int height = image.height();
    const int rowSize = image.rowSize();
    const auto& bits = image.bits();
    const int last = anti ? width + height - 2 : width - 1;
    const int count = first <= last ? (last - first) / step + 1 : 0;
    diagonals.assign(static_cast<std::size_t>(count), TRuns{});
    const auto reserve = static_cast<std::size_t>(density * 1.5F * static_cast<float>(std::min(width, height))) + 8;
    for (TRuns& runs : diagonals) {
        runs.edges.reserve(reserve);
        runs.edges.push_back(0);
    }
    // masks[phase]: the columns x with x = phase modulo step
    const std::size_t words = static_cast<std::size_t>(rowSize);
    std::vector<uint32_t> masks(static_cast<std::size_t>(step) * words, 0);
    for (int x = 0; x < width; ++x)
        masks[static_cast<std::size_t>(x % step) * words + static_cast<std::size_t>(x >> 5)] |= 1u << (x & 31);
    const uint32_t lastMask = (width & 31) == 0 ? ~0u : (1u << (width & 31)) - 1;
    // the row above, padded by a zero word on each side and cleared past the width
    std::vector<uint32_t> above(words + 2, 0);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = bits.data() + static_cast<std::size_t>(y) * words;
        const int phase = ((anti ? first - y : first + y) % step + step) % step;
        const uint32_t* mask = masks.data() + static_cast<std::size_t>(phase) * words;
        for (std::size_t w = 0; w < words; ++w) {
            const uint32_t moved =
                anti ? (above[w + 1] >> 1) | (above[w + 2] << 31) : (above[w + 1] << 1) | (above[w] >> 31);
            uint32_t changed = (row[w] ^ moved) & mask[w];
            while (changed) {
                const int x = static_cast<int>(w) * 32 + std::countr_zero(changed);
                changed &= changed - 1;
                const int c = anti ? x + y : x - y;
                const int index = (c - first) / step;
                if (index < 0 || index >= count) continue;
                const int y0 = anti ? std::max(0, c - (width - 1)) : std::max(0, -c);
                diagonals[static_cast<std::size_t>(index)].edges.push_back(y - y0);
            }
        }
        for (std::size_t w = 0; w < words; ++w) above[w + 1] = row[w];
        above[words] &= lastMask;
    }
    for (int i = 0; i < count; ++i) {
        const int c = first + i * step;
        const int n = anti ? std::min(c, height - 1) - std::max(0, c - (width - 1)) + 1
                           : std::min(width - 1 - c, height - 1) - std::max(0, -c) + 1;
        diagonals[static_cast<std::size_t>(i)].edges.push_back(std::max(n, 0));
    }
}

void lineRuns(const TBitMatrix& image, TPoint from, TPoint to, TRuns& runs) {
    runs.edges.clear();
    // past the image everything is light: stop at its border (a line starting outside keeps its
    // start, since positions along it count from there)
    const float w = static_cast<float>(image.width());
    const float h = static_cast<float>(image.height());
    float tEnd = 1;
    const TPoint span = to - from;
    if (span.x > 0 && to.x > w) tEnd = std::min(tEnd, std::max(0.0F, (w - from.x) / span.x) + 0.01F);
    if (span.x < 0 && to.x < 0) tEnd = std::min(tEnd, std::max(0.0F, -from.x / span.x) + 0.01F);
    if (span.y > 0 && to.y > h) tEnd = std::min(tEnd, std::max(0.0F, (h - from.y) / span.y) + 0.01F);
    if (span.y < 0 && to.y < 0) tEnd = std::min(tEnd, std::max(0.0F, -from.y / span.y) + 0.01F);
    to = from + span * std::min(1.0F, tEnd);
    const TPoint d = to - from;
    const float len = length(d);
    const int n = len < 20000.0F ? static_cast<int>(len / kSample) : 0; // false for NaN too
    const TPoint stepv = n > 0 ? d * (1.0F / static_cast<float>(n)) : TPoint{};
    const int wi = image.width();
    const int hi = image.height();
    bool colour = false;
    runs.firstBar = false;
    runs.edges.push_back(0);
    for (int i = 0; i <= n; ++i) {
        const TPoint p = from + stepv * static_cast<float>(i);
        const float fx = std::floor(p.x);
        const float fy = std::floor(p.y);
        bool bit = false;
        if (fx >= 0 && fy >= 0 && fx < static_cast<float>(wi) && fy < static_cast<float>(hi))
            bit = image.getBit(static_cast<int>(fx), static_cast<int>(fy));
        if (bit != colour) {
            if (i == 0)
                runs.firstBar = bit;
            else
                runs.edges.push_back(i);
            colour = bit;
        }
    }
    runs.edges.push_back(n + 1);
}

} // namespace barcode::pdf417::locator
