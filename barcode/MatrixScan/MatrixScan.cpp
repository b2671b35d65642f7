// Two-dimensional symbols that the fast pass missed: every QR code and Data Matrix in the picture.
//
// The grey picture is looked at in a few views (as it is, halved again and again down to a small
// picture, scaled up for small modules or tiny pictures; dark on light and light on dark) and each view is made
// black and white twice (local thresholds, then one global threshold). In each black-and-white
// view the QR detector runs again and again, each symbol read being blanked out before the next
// try; the Data Matrix detector, which grows its search box from a starting point, starts from
// the picture's centre and from the centre of every busy patch (dense black-and-white texture),
// each in a window of its own so that neighbouring symbols do not disturb it.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/DetectorResult.h"
#include "barcode/Common/ProjectiveTransform.h"
#include "barcode/Datamatrix/Internal/Decoder.h"
#include "barcode/Datamatrix/Internal/Detector.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/QrCode/Internal/BitMatrixParser.h"
#include "barcode/QrCode/Internal/Decoder.h"
#include "barcode/QrCode/Internal/Detector.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "barcode/Model/ReadResult.h"
#include "barcode/MatrixScan/MatrixScan.h"
#include "barcode/Registry/Readers.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

namespace {

// Bounds on the work done in one black-and-white view.
constexpr int MAX_QR_TRIES = 12;
constexpr int MAX_PATCHES = 48;
// The biggest patches of a view, symbol-sized and squarish, that are looked at again in a wider
// window when nothing was read in their own.
constexpr int MAX_WIDE_PATCHES = 16;
constexpr int MIN_WIDE_CELLS = 32;
// Views are worked on at most this many pixels; larger pictures are halved until they fit.
constexpr long long MAX_VIEW_PIXELS = 2'400'000;
// Pictures whose shorter side is under this are scaled up before the detectors see them.
constexpr int SMALL_SIDE = 160;
// Halved views are looked at down to this shorter side.
constexpr int MIN_HALVED_SIDE = 100;
// Busy-patch grid cell, in pixels of the view.
constexpr int CELL = 8;

// A grey view of the picture and the way back to picture coordinates:
// picture = (view - offset) / scale.
struct TView {
    std::vector<uint8_t> grey;
    int width = 0;
    int height = 0;
    float scale = 1;
    float offset = 0;
    // A second look at a picture already searched in full (the doubled view of a mid-sized
    // picture): its locally thresholded bits only, dark on light, and no busy-patch search. On the
    // photos and the synthetic rows the rest of the doubled view found nothing the other passes
    // missed, and took half of the time of a VGA photo.
    bool brief = false;
};

TView halve(const TView& in) {
    TView out;
    out.width = in.width / 2;
    out.height = in.height / 2;
    out.scale = in.scale / 2;
    out.offset = in.offset / 2;
    out.grey.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    const size_t w = static_cast<size_t>(in.width);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* a = in.grey.data() + static_cast<size_t>(2 * y) * w;
        const uint8_t* b = a + w;
        uint8_t* o = out.grey.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
        for (int x = 0; x < out.width; ++x)
            o[x] = static_cast<uint8_t>((a[2 * static_cast<ptrdiff_t>(x)] + a[2 * static_cast<ptrdiff_t>(x) + 1] +
                                         b[2 * static_cast<ptrdiff_t>(x)] + b[2 * static_cast<ptrdiff_t>(x) + 1] + 2) /
                                        4);
    }
    return out;
}

// The view scaled up by `factor` with bilinear interpolation, inside a border of `border` view
// pixels of the picture's edge colour, so that a symbol touching the edge keeps a quiet zone.
TView enlarge(const TView& in, int factor, int border) {
    long long edgeSum = 0, edgeCount = 0;
    for (int x = 0; x < in.width; ++x) {
        edgeSum += in.grey[static_cast<size_t>(x)];
        edgeSum += in.grey[static_cast<size_t>(in.height - 1) * static_cast<size_t>(in.width) + static_cast<size_t>(x)];
        edgeCount += 2;
    }
    for (int y = 0; y < in.height; ++y) {
        edgeSum += in.grey[static_cast<size_t>(y) * static_cast<size_t>(in.width)];
        edgeSum += in.grey[static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(in.width - 1)];
        edgeCount += 2;
    }
    const auto edge = static_cast<uint8_t>(edgeSum / std::max(1LL, edgeCount));
    TView out;
    out.width = in.width * factor + 2 * border;
    out.height = in.height * factor + 2 * border;
    out.scale = in.scale * static_cast<float>(factor);
    out.offset = in.offset * static_cast<float>(factor) + static_cast<float>(border);
    out.grey.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), edge);
    // Sample at the centre of each output pixel, in input pixels; the columns and weights are the
    // same on every row, so they are worked out once.
    const auto sampleAt = [factor](int i) {
        return (static_cast<float>(i) + 0.5f) / static_cast<float>(factor) - 0.5f;
    };
    struct TColumn {
        size_t left, right; // clamped to the picture
        float weight;       // of the right one
    };
    std::vector<TColumn> columns(static_cast<size_t>(in.width) * static_cast<size_t>(factor));
    for (size_t x = 0; x < columns.size(); ++x) {
        const float fx = sampleAt(static_cast<int>(x));
        const int x0 = static_cast<int>(std::floor(fx));
        columns[x] = {static_cast<size_t>(std::clamp(x0, 0, in.width - 1)),
                      static_cast<size_t>(std::clamp(x0 + 1, 0, in.width - 1)), fx - static_cast<float>(x0)};
    }
    const auto rowAt = [&](int y) {
        return in.grey.data() + static_cast<size_t>(std::clamp(y, 0, in.height - 1)) * static_cast<size_t>(in.width);
    };
    // Factor 2: input rows widened to four times their levels, the last two kept.
    std::array<std::vector<uint16_t>, 2> wide;
    std::array<const uint8_t*, 2> wideOf{nullptr, nullptr};
    size_t nextWide = 0;
    const auto widened = [&](const uint8_t* row) -> const std::vector<uint16_t>& {
        for (size_t i = 0; i < 2; ++i)
            if (wideOf[i] == row) return wide[i];
        const size_t i = nextWide;
        nextWide ^= 1;
        // Output column 2k lies a quarter pixel before input column k, 2k + 1 a quarter after it.
        wide[i].resize(columns.size());
        uint16_t* w = wide[i].data();
        const size_t n = static_cast<size_t>(in.width);
        const auto widen = [&](size_t k, uint16_t before, uint16_t after) {
            w[2 * k] = static_cast<uint16_t>(before + 3 * row[k]);
            w[2 * k + 1] = static_cast<uint16_t>(3 * row[k] + after);
        };
        // The edge columns repeat themselves; the loop between them has no branch.
        widen(0, row[0], row[n > 1 ? 1 : 0]);
        for (size_t k = 1; k + 1 < n; ++k) widen(k, row[k - 1], row[k + 1]);
        if (n > 1) widen(n - 1, row[n - 2], row[n - 1]);
        wideOf[i] = row;
        return wide[i];
    };
    for (int y = 0; y < in.height * factor; ++y) {
        const float fy = sampleAt(y);
        const int y0 = static_cast<int>(std::floor(fy));
        const float wy = fy - static_cast<float>(y0);
        const uint8_t* upper = rowAt(y0);
        const uint8_t* lower = rowAt(y0 + 1);
        uint8_t* o = out.grey.data() + static_cast<size_t>(y + border) * static_cast<size_t>(out.width) +
                     static_cast<size_t>(border);
        if (factor == 2) {
            // Every weight is a quarter or three: the same sums in whole numbers (sixteenths), each
            // input row widened once.
            // At most 4 * 1020 + 8: sixteen bits hold the sums.
            const auto wy4 = static_cast<uint16_t>(wy * 4);
            const auto wy4Other = static_cast<uint16_t>(4 - wy4);
            const uint16_t* top = widened(upper).data();
            const uint16_t* bottom = widened(lower).data();
            const size_t count = columns.size(); // read once: the stores below may alias anything
            for (size_t x = 0; x < count; ++x)
                o[x] = static_cast<uint8_t>(static_cast<uint16_t>(top[x] * wy4Other + bottom[x] * wy4 + 8) >> 4);
            continue;
        }
        for (size_t x = 0; x < columns.size(); ++x) {
            const TColumn& column = columns[x];
            const float wx = column.weight;
            const float top =
                static_cast<float>(upper[column.left]) * (1 - wx) + static_cast<float>(upper[column.right]) * wx;
            const float bottom =
                static_cast<float>(lower[column.left]) * (1 - wx) + static_cast<float>(lower[column.right]) * wx;
            o[x] = static_cast<uint8_t>(std::clamp(top * (1 - wy) + bottom * wy + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

// The views worth looking at, cheapest first.
// A view to scan: one made already, or one to enlarge from it when its pass runs (enlarging is
// costly, and is then done on the thread that scans the view).
struct TViewSource {
    std::shared_ptr<const TView> view;
    int factor = 1; // above 1: `view` enlarged by this factor, with `border` pixels of its edge level
    int border = 0;
    bool brief = false;

    // The view itself; `storage` keeps an enlarged one.
    const TView& get(std::optional<TView>& storage) const {
        if (factor == 1) return *view;
        storage = enlarge(*view, factor, border);
        storage->brief = brief;
        return *storage;
    }
};

std::vector<TViewSource> viewsOf(const TGreyPicture& picture) {
    TView base;
    base.width = picture.width;
    base.height = picture.height;
    base.grey.assign(picture.pixels(),
                     picture.pixels() + static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    std::vector<TViewSource> views;
    const int shorter = std::min(base.width, base.height);
    if (shorter < SMALL_SIDE) {
        // Tiny pictures: the binarizer needs 40 pixels a side and the detectors a few pixels a module.
        // A long thin strip is enlarged no further than a view may grow (or not at all).
        const int wanted = std::clamp((2 * SMALL_SIDE + shorter - 1) / std::max(1, shorter), 2, 16);
        const double area = static_cast<double>(base.width) * static_cast<double>(base.height);
        const int fits = static_cast<int>(std::floor(std::sqrt(static_cast<double>(MAX_VIEW_PIXELS) / area)));
        const int factor = std::min(wanted, fits);
        auto tiny = std::make_shared<const TView>(std::move(base));
        if (factor >= 2) views.push_back({tiny, factor, 4 * factor});
        views.push_back({tiny});
        return views;
    }
    while (static_cast<long long>(base.width) * base.height > MAX_VIEW_PIXELS) base = halve(base);
    const bool large = static_cast<long long>(base.width) * base.height > MAX_VIEW_PIXELS / 4;
    // Then halved, again and again while the shorter side keeps MIN_HALVED_SIDE pixels: noisy
    // photos and dot-peened marks, whose dots merge into modules, read better smaller.
    std::optional<TView> half;
    if (std::min(base.width, base.height) / 2 >= MIN_HALVED_SIDE) half = halve(base);
    auto full = std::make_shared<const TView>(std::move(base));
    views.push_back({full});
    while (half) {
        std::optional<TView> next;
        if (std::min(half->width, half->height) / 2 >= MIN_HALVED_SIDE) next = halve(*half);
        views.push_back({std::make_shared<const TView>(std::move(*half))});
        half = std::move(next);
    }
    // Small modules read better doubled (a brief look, after the others).
    if (!large) views.push_back({full, 2, 0, true});
    return views;
}

// Black where darker than the threshold that best splits the picture's histogram in two.
TBitMatrix globalThreshold(const std::vector<uint8_t>& grey, int width, int height) {
    std::array<long long, 256> histogram{};
    for (uint8_t g : grey) ++histogram[g];
    const double total = static_cast<double>(grey.size());
    double sumAll = 0;
    for (int i = 0; i < 256; ++i)
        sumAll += static_cast<double>(i) * static_cast<double>(histogram[static_cast<size_t>(i)]);
    double sumBelow = 0, countBelow = 0, best = -1;
    int threshold = 128;
    for (int t = 0; t < 256; ++t) {
        countBelow += static_cast<double>(histogram[static_cast<size_t>(t)]);
        sumBelow += static_cast<double>(t) * static_cast<double>(histogram[static_cast<size_t>(t)]);
        const double countAbove = total - countBelow;
        if (countBelow == 0 || countAbove == 0) continue;
        const double meanBelow = sumBelow / countBelow, meanAbove = (sumAll - sumBelow) / countAbove;
        const double between = countBelow * countAbove * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > best) {
            best = between;
            threshold = t + 1;
        }
    }
    TBitMatrix bits(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = grey.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
            if (row[x] < threshold) bits.setBit(x, y, true);
    }
    return bits;
}

struct TQuad {
    std::array<TResultPoint, 4> corners;
};

// Clears every pixel inside the quadrilateral grown by `grow` about its centre, so that the
// detectors do not find the same symbol again.
void blank(TBitMatrix& bits, const TQuad& quad, float grow) {
    float cx = 0, cy = 0;
    for (const TResultPoint& p : quad.corners) {
        cx += p.x() / 4;
        cy += p.y() / 4;
    }
    std::array<float, 4> xs{}, ys{};
    float left = cx, right = cx, top = cy, bottom = cy;
    for (size_t i = 0; i < 4; ++i) {
        xs[i] = cx + (quad.corners[i].x() - cx) * grow;
        ys[i] = cy + (quad.corners[i].y() - cy) * grow;
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return;
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    const int x0 = static_cast<int>(std::clamp(left, 0.0f, static_cast<float>(bits.width() - 1)));
    const int x1 = static_cast<int>(std::clamp(right, 0.0f, static_cast<float>(bits.width() - 1)));
    const int y0 = static_cast<int>(std::clamp(top, 0.0f, static_cast<float>(bits.height() - 1)));
    const int y1 = static_cast<int>(std::clamp(bottom, 0.0f, static_cast<float>(bits.height() - 1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Inside a convex polygon: the same side of every edge.
            int positive = 0, negative = 0;
            for (size_t i = 0; i < 4; ++i) {
                const size_t j = (i + 1) % 4;
                const float cross = (xs[j] - xs[i]) * (static_cast<float>(y) - ys[i]) -
                                    (ys[j] - ys[i]) * (static_cast<float>(x) - xs[i]);
                if (cross > 0) ++positive;
                if (cross < 0) ++negative;
            }
            if (positive == 0 || negative == 0) bits.setBit(x, y, false);
        }
}

// The quadrilateral a QR code covers, from its bottom-left, top-left and top-right finder centres
// and its size in modules (the centres sit 3.5 modules in from the corners).
TQuad qrArea(const std::vector<TResultPoint>& points, int dimension) {
    const TResultPoint &bl = points[0], &tl = points[1], &tr = points[2];
    const TResultPoint br(tr.x() + bl.x() - tl.x(), tr.y() + bl.y() - tl.y());
    const float inner = static_cast<float>(std::max(1, dimension - 7));
    const float grow = static_cast<float>(dimension) / inner;
    TQuad quad{{tl, tr, br, bl}};
    float cx = 0, cy = 0;
    for (const TResultPoint& p : quad.corners) {
        cx += p.x() / 4;
        cy += p.y() / 4;
    }
    for (TResultPoint& p : quad.corners) p = TResultPoint(cx + (p.x() - cx) * grow, cy + (p.y() - cy) * grow);
    return quad;
}

// Runs of cells with dense black-and-white texture: where a symbol may be.
struct TPatch {
    int left, top, right, bottom; // in cells, inclusive
    int cells;
    int id;
};

struct TPatches {
    std::vector<TPatch> list; // the biggest first
    std::vector<int> label;   // per cell, row by row: the id of the patch it belongs to, or -1
    int columns = 0;

    // True when the cell holding pixel (x, y) or one of its eight neighbours belongs to the patch.
    bool near(const TPatch& patch, int x, int y) const {
        const int cx = x / CELL, cy = y / CELL;
        const int rows = columns > 0 ? static_cast<int>(label.size()) / columns : 0;
        for (int ny = std::max(0, cy - 1); ny <= std::min(rows - 1, cy + 1); ++ny)
            for (int nx = std::max(0, cx - 1); nx <= std::min(columns - 1, cx + 1); ++nx)
                if (label[static_cast<size_t>(ny) * static_cast<size_t>(columns) + static_cast<size_t>(nx)] == patch.id)
                    return true;
        return false;
    }
};

TPatches busyPatches(const TBitMatrix& bits) {
    const int columns = bits.width() / CELL, rows = bits.height() / CELL;
    TPatches result;
    std::vector<TPatch>& patches = result.list;
    if (columns < 2 || rows < 2) return result;
    result.columns = columns;
    result.label.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), -1);
    std::vector<int> members;
    std::vector<uint8_t> busy(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    // Each cell's row of CELL (8) pixels is one byte of its row's bits: its dark pixels, the colour
    // changes within it and those from the row above are counted a byte at a time.
    static_assert(CELL == 8, "a cell row is one byte");
    const std::vector<uint32_t>& words = bits.bits();
    const size_t rowSize = static_cast<size_t>(bits.rowSize());
    const auto cellByte = [&](int x, int y) {
        return (words[static_cast<size_t>(y) * rowSize + static_cast<size_t>(x >> 5)] >> (x & 31)) & 0xffu;
    };
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < columns; ++cx) {
            int horizontal = 0, vertical = 0, black = 0;
            const int x = cx * CELL;
            uint32_t above = 0;
            for (int i = 0; i < CELL; ++i) {
                const uint32_t row = cellByte(x, cy * CELL + i);
                black += std::popcount(row);
                horizontal += std::popcount((row ^ (row << 1)) & 0xfeu);
                if (i > 0) vertical += std::popcount(row ^ above);
                above = row;
            }
            // Both directions change colour, and neither colour fills the cell.
            const bool textured =
                horizontal >= 3 && vertical >= 3 && black >= CELL * CELL / 8 && black <= CELL * CELL * 7 / 8;
            busy[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)] = textured ? 1 : 0;
        }
    // Connected groups of busy cells.
    std::vector<int> stack;
    for (int start = 0; start < columns * rows; ++start) {
        if (busy[static_cast<size_t>(start)] != 1) continue;
        TPatch patch{columns, rows, -1, -1, 0, static_cast<int>(patches.size())};
        members.clear();
        stack.push_back(start);
        busy[static_cast<size_t>(start)] = 2;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int cx = cell % columns, cy = cell / columns;
            members.push_back(cell);
            patch.left = std::min(patch.left, cx);
            patch.right = std::max(patch.right, cx);
            patch.top = std::min(patch.top, cy);
            patch.bottom = std::max(patch.bottom, cy);
            ++patch.cells;
            constexpr std::array<std::array<int, 2>, 4> STEPS = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
            for (const auto& step : STEPS) {
                const int nx = cx + step[0], ny = cy + step[1];
                if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
                const size_t next = static_cast<size_t>(ny) * static_cast<size_t>(columns) + static_cast<size_t>(nx);
                if (busy[next] != 1) continue;
                busy[next] = 2;
                stack.push_back(ny * columns + nx);
            }
        }
        // A symbol covers a few cells and fills much of its box.
        const int w = patch.right - patch.left + 1, h = patch.bottom - patch.top + 1;
        if (patch.cells >= 4 && w <= 4 * h && h <= 4 * w && patch.cells * 4 >= w * h) {
            for (int cell : members) result.label[static_cast<size_t>(cell)] = patch.id;
            patches.push_back(patch);
        }
    }
    // The biggest first.
    std::stable_sort(patches.begin(), patches.end(),
                     [](const TPatch& a, const TPatch& b) { return a.cells > b.cells; });
    return result;
}

// The pixels of a window of the black-and-white view inside a white border of `pad` pixels, so
// that nothing beside the window disturbs the detector and its search box has room to close.
// With `only`, pixels away from that patch's cells stay white too (a ring or an edge beside a
// symbol would otherwise hold the search box open).
TBitMatrix window(const TBitMatrix& bits, int left, int top, int width, int height, int pad,
                  const TPatches* patches = nullptr, const TPatch* only = nullptr) {
    TBitMatrix out(width + 2 * pad, height + 2 * pad);
    // Which cells the window covers lie near the patch, worked out once per cell.
    const int firstColumn = left / CELL, firstRow = top / CELL;
    const int columns = (left + width - 1) / CELL - firstColumn + 1, rows = (top + height - 1) / CELL - firstRow + 1;
    std::vector<uint8_t> nearPatch(static_cast<size_t>(columns) * static_cast<size_t>(rows), 1);
    if (only != nullptr)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                nearPatch[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] =
                    patches->near(*only, (firstColumn + c) * CELL, (firstRow + r) * CELL) ? 1 : 0;
    // Windows start on a cell (CELL = 8 pixels, a byte of a row's bits): each cell row of the
    // window is copied as one byte.
    static_assert(CELL == 8, "a cell row is one byte");
    const bool cellAligned =
        left % CELL == 0 && left >= 0 && top >= 0 && left + width <= bits.width() && top + height <= bits.height();
    const std::vector<uint32_t>& words = bits.bits();
    const size_t rowSize = static_cast<size_t>(bits.rowSize());
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>((top + y) / CELL - firstRow) * static_cast<size_t>(columns);
        if (!cellAligned) {
            for (int x = 0; x < width; ++x)
                if (nearPatch[row + static_cast<size_t>((left + x) / CELL - firstColumn)] != 0 &&
                    bits.getBit(left + x, top + y))
                    out.setBit(x + pad, y + pad, true);
            continue;
        }
        const size_t source = static_cast<size_t>(top + y) * rowSize;
        for (int x = 0; x < width; x += CELL) {
            if (nearPatch[row + static_cast<size_t>(x / CELL)] == 0) continue;
            const int sx = left + x;
            uint32_t eight = (words[source + static_cast<size_t>(sx >> 5)] >> (sx & 31)) & 0xffu;
            if (width - x < CELL) eight &= (1u << (width - x)) - 1u; // the window's last, partial cell
            if (eight != 0) out.setEight(x + pad, y + pad, eight);
        }
    }
    return out;
}

// A window of the view's grey with each pixel the darkest of its 3 x 3 neighbourhood, thresholded
// on its own inside a white border: dot-peened dots a pixel or two apart merge into the solid
// modules the detectors look for.
std::optional<TBitMatrix> darkenedWindow(const TView& view, int left, int top, int width, int height, int pad) {
    if (width < THybridBinarizer::MINIMUM_DIMENSION || height < THybridBinarizer::MINIMUM_DIMENSION || left < 0 ||
        top < 0 || left + width > view.width || top + height > view.height)
        return std::nullopt;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Across first (each row's pixel and its two neighbours, the row's ends clamped), then down.
    std::vector<uint8_t> across(w * h);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* in = view.grey.data() + (static_cast<size_t>(top) + y) * static_cast<size_t>(view.width) +
                            static_cast<size_t>(left);
        uint8_t* out = across.data() + y * w;
        for (size_t x = 0; x < w; ++x) out[x] = std::min({in[x], in[x > 0 ? x - 1 : x], in[x + 1 < w ? x + 1 : x]});
    }
    std::vector<uint8_t> grey(w * h);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* above = across.data() + (y > 0 ? y - 1 : y) * w;
        const uint8_t* at = across.data() + y * w;
        const uint8_t* below = across.data() + (y + 1 < h ? y + 1 : y) * w;
        uint8_t* out = grey.data() + y * w;
        for (size_t x = 0; x < w; ++x) out[x] = std::min({above[x], at[x], below[x]});
    }
    THybridBinarizer binarizer(TRGBLuminanceSource::fromLuminances(grey, width, height));
    const TBitMatrix* bits = binarizer.blackMatrix();
    if (bits == nullptr) return std::nullopt;
    return window(*bits, 0, 0, width, height, pad);
}

// The biggest black shape of a window that does not touch the window's edge, with every shape
// lying inside its box: the solid L of a Data Matrix and the modules it frames, without printed
// text or a ring beside them that would hold the detector's search box open. Nothing when the
// window has no such shape.
struct TIsolated {
    TBitMatrix bits;
    // The centres of the first and last pixel of the biggest shape on each of its rows: a linear
    // function of the position takes its extremes over the shape at these points.
    std::vector<TResultPoint> rowEnds;
    int pixels = 0;   // of the biggest shape
    TBitMatrix shape; // the biggest shape alone
};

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

// The square side lengths, in modules, of the Data Matrix sizes.
constexpr std::array<int, 24> SQUARE_SIDES = {10, 12, 14, 16, 18, 20, 22, 24, 26,  32,  36,  40,
                                              44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};

// A square Data Matrix read from its solid L alone: the smallest box around the L (tried at every
// whole degree) is the symbol's outline; each corner in turn is taken as the L's corner and each
// size whose modules are at least 1.5 pixels is sampled, and the grid whose border best shows the
// solid L and the alternating edges is kept; modules are read from `bits`, which may hold more
// than the shape (modules that do not touch the L). The detector's grid and its corners [top-left,
// bottom-left, bottom-right, top-right]; nothing when no border matches well.
// The smallest box around the shape (tried at every whole degree): its corners running clockwise on
// the screen and its two side lengths; nothing for a shape under 8 pixels a side.
struct TBox {
    std::array<TResultPoint, 4> outline;
    float sideU = 0, sideV = 0;
};

// The convex hull of the points, counter-clockwise, with the points that lie on its edges.
std::vector<TResultPoint> convexHull(std::vector<TResultPoint> points) {
    std::sort(points.begin(), points.end(), [](const TResultPoint& a, const TResultPoint& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const TResultPoint& a, const TResultPoint& b) { return a.x() == b.x() && a.y() == b.y(); }),
        points.end());
    if (points.size() < 3) return points;
    // Row ends lie on pixel centres: the cross products are exact in double.
    const auto cross = [](const TResultPoint& o, const TResultPoint& a, const TResultPoint& b) {
        return (double{a.x()} - o.x()) * (double{b.y()} - o.y()) - (double{a.y()} - o.y()) * (double{b.x()} - o.x());
    };
    std::vector<TResultPoint> hull;
    hull.reserve(points.size() + 1);
    for (int pass = 0; pass < 2; ++pass) {
        const size_t floor = hull.size();
        for (const TResultPoint& p : points) {
            while (hull.size() >= floor + 2 && cross(hull[hull.size() - 2], hull.back(), p) < 0) hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back(); // the next chain starts with it
        std::reverse(points.begin(), points.end());
    }
    return hull;
}

std::optional<TBox> smallestBox(const TIsolated& isolated) {
    if (isolated.pixels < 16) return std::nullopt;
    // The turns tried below stay within a quarter turn, where both coordinates of a point change
    // monotonically along a row; so the row ends give the same extremes as the whole shape, and
    // so do the corners of their convex hull (points on its edges kept), which are far fewer.
    const std::vector<TResultPoint> shape = convexHull(isolated.rowEnds);
    constexpr float PI = 3.14159265358979f;
    // The shape's extent along the axes turned by `angle`.
    struct TExtent {
        float minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f;
    };
    const auto extentAt = [&shape](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        TExtent extent;
        for (const TResultPoint& p : shape) {
            const float u = p.x() * c + p.y() * s, v = -p.x() * s + p.y() * c;
            extent.minU = std::min(extent.minU, u);
            extent.maxU = std::max(extent.maxU, u);
            extent.minV = std::min(extent.minV, v);
            extent.maxV = std::max(extent.maxV, v);
        }
        return extent;
    };
    float bestArea = -1, bestAngle = 0;
    for (int degrees = 0; degrees < 90; ++degrees) {
        const float angle = static_cast<float>(degrees) * PI / 180;
        const TExtent extent = extentAt(angle);
        const float area = (extent.maxU - extent.minU + 1) * (extent.maxV - extent.minV + 1);
        if (bestArea < 0 || area < bestArea) {
            bestArea = area;
            bestAngle = angle;
        }
    }
    const float c = std::cos(bestAngle), s = std::sin(bestAngle);
    auto [minU, maxU, minV, maxV] = extentAt(bestAngle);
    // Pixel centres lie half a pixel inside the outline.
    minU -= 0.5f;
    minV -= 0.5f;
    maxU += 0.5f;
    maxV += 0.5f;
    const float sideU = maxU - minU, sideV = maxV - minV;
    if (sideU < 8 || sideV < 8) return std::nullopt;
    const auto corner = [&](float u, float v) { return TResultPoint(u * c - v * s, u * s + v * c); };
    return TBox{{corner(minU, minV), corner(maxU, minV), corner(maxU, maxV), corner(minU, maxV)}, sideU, sideV};
}

std::optional<TDetectorResult> sampleFromOutline(const TBitMatrix& bits, const TIsolated& isolated) {
    const std::optional<TBox> box = smallestBox(isolated);
    if (!box) return std::nullopt;
    const float sideU = box->sideU, sideV = box->sideV;
    if (std::max(sideU, sideV) > 1.25f * std::min(sideU, sideV)) return std::nullopt;
    const std::array<TResultPoint, 4>& outline = box->outline;
    std::optional<TDetectorResult> best;
    float bestScore = 0.85f;
    for (int side : SQUARE_SIDES) {
        if (std::min(sideU, sideV) / static_cast<float>(side) < 1.5f) break;
        for (size_t k = 0; k < 4; ++k) {
            // The L's corner is the bottom-left one. The outline runs clockwise on the screen, an
            // upright symbol's bottom-left, bottom-right, top-right corners the other way round.
            const TResultPoint &topLeft = outline[(k + 1) % 4], &bottomLeft = outline[k],
                               &bottomRight = outline[(k + 3) % 4];
            const float dxCol = (bottomRight.x() - bottomLeft.x()) / static_cast<float>(side);
            const float dyCol = (bottomRight.y() - bottomLeft.y()) / static_cast<float>(side);
            const float dxRow = (bottomLeft.x() - topLeft.x()) / static_cast<float>(side);
            const float dyRow = (bottomLeft.y() - topLeft.y()) / static_cast<float>(side);
            TBitMatrix grid(side);
            for (int row = 0; row < side; ++row)
                for (int col = 0; col < side; ++col) {
                    const float x = topLeft.x() + (static_cast<float>(col) + 0.5f) * dxCol +
                                    (static_cast<float>(row) + 0.5f) * dxRow;
                    const float y = topLeft.y() + (static_cast<float>(col) + 0.5f) * dyCol +
                                    (static_cast<float>(row) + 0.5f) * dyRow;
                    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
                    if (bits.getBit(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))))
                        grid.setBit(col, row, true);
                }
            int matches = 0;
            for (int i = 0; i < side; ++i) {
                matches += grid.getBit(0, i) ? 1 : 0;                        // solid left side
                matches += grid.getBit(i, side - 1) ? 1 : 0;                 // solid bottom side
                matches += grid.getBit(i, 0) == (i % 2 == 0) ? 1 : 0;        // alternating top side
                matches += grid.getBit(side - 1, i) == (i % 2 == 1) ? 1 : 0; // alternating right side
            }
            const float score = static_cast<float>(matches) / static_cast<float>(4 * side);
            if (score > bestScore) {
                bestScore = score;
                best = TDetectorResult{std::move(grid), {topLeft, bottomLeft, bottomRight, outline[(k + 2) % 4]}};
            }
        }
    }
    return best;
}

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

// A square Data Matrix seen at a slant (sheared by the camera's angle, or with text touching its
// L): the two solid arms are found as straight lines, their meeting point is the L's corner and
// their far ends two more corners; the fourth corner, across from the L's, is searched near where
// a parallelogram would put it for the alternating edges that fit best. Each corner of the
// smallest box around the shape is tried as the L's corner. The detector's grid and its corners
// [top-left, bottom-left, bottom-right, top-right]; nothing when no border matches well.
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

class TMatrixScan {
public:
    TMatrixScan(const ScanOptions& options, const TDeadline& deadline, bool thorough = true)
        : FOptions(options), FDeadline(deadline), FHints(hintsFor(options)), FThorough(thorough) {
        FHints.put(TDecodeHintType::TRY_HARDER);
        FWantQr = formatWanted(options, Format::QrCode);
        FWantDm = formatWanted(options, Format::DataMatrix);
        FReaders = matrixReaders(options);
        ScanOptions brief = options;
        brief.formats = {};
        if (formatWanted(options, Format::MicroPdf417)) brief.formats.push_back(Format::MicroPdf417);
        if (!brief.formats.empty()) FBriefReaders = matrixReaders(brief);
    }

    bool wanted() const { return FWantQr || FWantDm || !FReaders.empty(); }
    bool enough() const {
        return FOptions.maxSymbols > 0 && static_cast<int>(mergeSymbols(FSymbols).size()) >= FOptions.maxSymbols;
    }
    std::vector<Symbol> takeSymbols() { return std::move(FSymbols); }

    void scanView(const TView& view, bool inverted) {
        std::vector<uint8_t> invertedGrey;
        if (inverted) {
            invertedGrey.resize(view.grey.size());
            std::transform(view.grey.begin(), view.grey.end(), invertedGrey.begin(),
                           [](uint8_t g) { return static_cast<uint8_t>(255 - g); });
        }
        const std::vector<uint8_t>& grey = inverted ? invertedGrey : view.grey;
        const bool canHybrid =
            view.width >= THybridBinarizer::MINIMUM_DIMENSION && view.height >= THybridBinarizer::MINIMUM_DIMENSION;
        if (canHybrid) {
            THybridBinarizer binarizer(TRGBLuminanceSource::fromLuminances(grey, view.width, view.height));
            if (const TBitMatrix* bits = binarizer.blackMatrix()) {
                TBitMatrix copy = *bits;
                scanBits(copy, view, !view.brief && !inverted);
            }
        }
        if (enough() || view.brief) return;
        FDeadline.check();
        TBitMatrix global = globalThreshold(grey, view.width, view.height);
        scanBits(global, view, !inverted);
    }

private:
    // With `patches`, also every busy patch on its own: light-on-dark symbols were always found
    // without, at a quarter of the cost.
    void scanBits(TBitMatrix& bits, const TView& view, bool patches) {
        if (FWantQr) scanQr(bits, view);
        if (FWantDm && !enough()) {
            FDeadline.check();
            try {
                tryDataMatrix(bits, bits, view, 0, 0);
            } catch (const EBarcodeError&) {
                // a malformed candidate is skipped
            }
        }
        // The doubled view is for small modules: of the added readers, only the one whose symbols
        // have the smallest modules of all gains there what it costs.
        for (const std::unique_ptr<TMatrixReader>& reader : view.brief ? FBriefReaders : FReaders) {
            if (enough()) break;
            FDeadline.check();
            for (TMatrixRead& read : reader->read(bits, FHints))
                report(std::move(read.decoded), std::move(read.points), read.format, view, 0, 0, read.details);
        }
        if (patches && !enough()) scanPatches(bits, view);
    }

    // One QR detection in `searched`, whose (0, 0) lies at (left, top) of the view; true when a
    // symbol was read, whose area in `bits` is then blanked so that the next detection looks at
    // other finder patterns.
    bool tryQr(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top) {
        std::optional<TDetectorResult> detected = qrcode::TDetector(searched).detect(&FHints);
        if (!detected || detected->points.size() < 3) return false;
        const int dimension = detected->bits.width();
        std::vector<TResultPoint> located = detected->points;
        for (TResultPoint& p : located)
            p = TResultPoint(p.x() + static_cast<float>(left), p.y() + static_cast<float>(top));
        std::optional<TDecoderResult> decoded;
        try {
            decoded = FQrDecoder.decode(detected->bits, &FHints);
        } catch (const EBarcodeError&) {
            // A malformed symbol: skipped, the rest of the picture is still read.
        }
        if (!decoded) return false;
        if (const auto* mirrored = std::any_cast<qrcode::TQRCodeDecoderMetaData>(&decoded->Other))
            mirrored->applyMirroredCorrection(detected->points);
        report(std::move(*decoded), detected->points, TBarcodeFormat::QR_CODE, view, left, top);
        blank(bits, qrArea(located, dimension), 1.05f);
        return true;
    }

    void scanQr(TBitMatrix& bits, const TView& view) {
        for (int attempt = 0; attempt < MAX_QR_TRIES && !enough(); ++attempt) {
            FDeadline.check();
            try {
                // A symbol that does not decode ends the search here; the busy patches, each in a
                // window of its own, still find the symbols beside it.
                const TBitMatrix searched = bits;
                if (!tryQr(searched, bits, view, 0, 0)) return;
            } catch (const EBarcodeError&) {
                return; // the geometry cannot be worked out: nothing more to find here
            }
        }
    }

    // One Data Matrix detection in `searched`, whose (0, 0) lies at (left, top) of the view; true
    // when a symbol was read, whose area in `bits` is then blanked.
    bool tryDataMatrix(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top) {
        std::optional<TDetectorResult> detected = datamatrix::TDataMatrixDetector(searched).detect();
        if (!detected || detected->points.size() < 4) return false;
        return decodeDataMatrix(std::move(*detected), bits, view, left, top);
    }

    // Decodes a located Data Matrix grid; when it reads, reports it and blanks its area in `bits`.
    bool decodeDataMatrix(TDetectorResult located, TBitMatrix& bits, const TView& view, int left, int top) {
        std::optional<TDetectorResult> detected = std::move(located);
        std::optional<TDecoderResult> decoded = FDmDecoder.decode(detected->bits, FDmReading ? &*FDmReading : nullptr);
        if (!decoded) return false;
        TQuad area{{detected->points[0], detected->points[1], detected->points[2], detected->points[3]}};
        for (TResultPoint& p : area.corners)
            p = TResultPoint(p.x() + static_cast<float>(left), p.y() + static_cast<float>(top));
        report(std::move(*decoded), detected->points, TBarcodeFormat::DATA_MATRIX, view, left, top);
        blank(bits, area, 1.15f);
        return true;
    }

    // The biggest shape of a window that does not touch its edge, read as a Data Matrix: by the
    // detector on the shape alone, then from the outline of its L, then from its two arms.
    bool readShape(const TBitMatrix& searched, TBitMatrix& bits, const TView& view, int left, int top,
                   bool armsOnly = false) {
        std::optional<TIsolated> alone = isolateBiggest(searched);
        if (!alone) return false;
        if (!armsOnly) {
            if (tryDataMatrix(alone->bits, bits, view, left, top)) return true;
            if (std::optional<TDetectorResult> sampled = sampleFromOutline(searched, *alone))
                if (decodeDataMatrix(std::move(*sampled), bits, view, left, top)) return true;
        }
        for (TDetectorResult& sampled : sampleFromArms(searched, *alone))
            if (decodeDataMatrix(std::move(sampled), bits, view, left, top)) return true;
        return false;
    }

    // Every busy patch in a window of its own, inside a white border so that nothing beside it
    // disturbs the detectors and the Data Matrix search box has room to close.
    void scanPatches(TBitMatrix& bits, const TView& view) {
        int tried = 0;
        const int pad = 2 * TWhiteRectangleDetector::INIT_SIZE;
        const TPatches patches = busyPatches(bits);
        for (const TPatch& patch : patches.list) {
            if (enough() || tried >= MAX_PATCHES) break;
            FDeadline.check();
            ++tried;
            const int left = std::max(0, (patch.left - 1) * CELL), top = std::max(0, (patch.top - 1) * CELL);
            const int right = std::min(bits.width(), (patch.right + 2) * CELL);
            const int bottom = std::min(bits.height(), (patch.bottom + 2) * CELL);
            const TBitMatrix part = window(bits, left, top, right - left, bottom - top, pad);
            try {
                if (FWantQr && tryQr(part, bits, view, left - pad, top - pad)) continue;
            } catch (const EBarcodeError&) {
                // a malformed candidate is skipped
            }
            try {
                if (FWantDm) {
                    const TBitMatrix masked =
                        window(bits, left, top, right - left, bottom - top, pad, &patches, &patch);
                    bool read = tryDataMatrix(masked, bits, view, left - pad, top - pad) ||
                                tryDataMatrix(part, bits, view, left - pad, top - pad);
                    if (!read) read = readShape(masked, bits, view, left - pad, top - pad);
                    // A patch may miss a symbol's solid edge (a long run of one colour is not busy):
                    // then the biggest shape of its window as it is, and of a wider window.
                    const int patchWidth = patch.right - patch.left + 1, patchHeight = patch.bottom - patch.top + 1;
                    if (!read && tried <= MAX_WIDE_PATCHES && patch.cells >= MIN_WIDE_CELLS &&
                        patchWidth <= 2 * patchHeight && patchHeight <= 2 * patchWidth &&
                        !readShape(part, bits, view, left - pad, top - pad, true)) {
                        const int margin = CELL * ((std::max(right - left, bottom - top) / 4 + CELL - 1) / CELL);
                        const int wideLeft = std::max(0, left - margin), wideTop = std::max(0, top - margin);
                        const int wideRight = std::min(bits.width(), right + margin);
                        const int wideBottom = std::min(bits.height(), bottom + margin);
                        const TBitMatrix wide =
                            window(bits, wideLeft, wideTop, wideRight - wideLeft, wideBottom - wideTop, pad);
                        read = readShape(wide, bits, view, wideLeft - pad, wideTop - pad, true);
                        // Dot-peened marks whose dots stay apart in every halved view: each pixel
                        // the darkest of its neighbours merges them into modules (thorough scan only).
                        std::optional<TBitMatrix> merged;
                        if (!read && FThorough && view.scale < 1)
                            merged = darkenedWindow(view, left, top, right - left, bottom - top, pad);
                        if (merged && !tryDataMatrix(*merged, bits, view, left - pad, top - pad))
                            readShape(*merged, bits, view, left - pad, top - pad);
                    }
                }
            } catch (const EBarcodeError&) {
                // a malformed candidate is skipped
            }
        }
    }

    void report(TDecoderResult decoded, std::vector<TResultPoint> points, TBarcodeFormat format, const TView& view,
                int left, int top, const TSymbolDetails& details = {}) {
        for (TResultPoint& p : points)
            p = TResultPoint((p.x() + static_cast<float>(left) - view.offset) / view.scale,
                             (p.y() + static_cast<float>(top) - view.offset) / view.scale);
        std::unique_ptr<TReadResult> result =
            TReadResult::fromDecoderResult(std::move(decoded), std::move(points), format);
        if (!result) return;
        if (std::optional<Symbol> symbol = toSymbol(*result, FOptions, details);
            symbol && formatWanted(FOptions, symbol->format))
            FSymbols.push_back(std::move(*symbol));
    }

    const ScanOptions& FOptions;
    const TDeadline& FDeadline;
    THints FHints;
    bool FThorough = true; // the slower looks that only the thorough scan takes
    bool FWantQr = false;
    bool FWantDm = false;
    qrcode::TQRDecoder FQrDecoder;
    datamatrix::TDataMatrixDecoder FDmDecoder;
    std::optional<datamatrix::TFullReading> FDmReading = datamatrix::fullReadingFor(&FHints);
    std::vector<std::unique_ptr<TMatrixReader>> FReaders;      // the added two-dimensional readers
    std::vector<std::unique_ptr<TMatrixReader>> FBriefReaders; // those that also read the doubled view
    std::vector<Symbol> FSymbols;

public:
};

// Each view once, and again inverted when light-on-dark symbols are wanted (but for a brief look).
struct TMatrixPass {
    size_t view = 0;
    bool inverted = false;
};

std::vector<TMatrixPass> passesOf(const std::vector<TViewSource>& views, const ScanOptions& options) {
    const bool tryInverted = options.inverted.value_or(true);
    std::vector<TMatrixPass> passes;
    for (size_t v = 0; v < views.size(); ++v)
        for (int pass = 0; pass < (tryInverted && !views[v].brief ? 2 : 1); ++pass) passes.push_back({v, pass == 1});
    return passes;
}

class TMatrixStage final : public TScanStage {
public:
    TMatrixStage(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline)
        : FOptions(options), FDeadline(deadline) {
        if (!TMatrixScan(options, deadline).wanted()) return;
        FViews = viewsOf(picture);
        FPasses = passesOf(FViews, options);
        FFound.resize(FPasses.size());
    }

    int parts() const override { return static_cast<int>(FPasses.size()); }

    void run(int part) override {
        const TMatrixPass& pass = FPasses.at(static_cast<size_t>(part));
        FDeadline.check();
        TMatrixScan scan(FOptions, FDeadline);
        std::optional<TView> enlarged;
        scan.scanView(FViews[pass.view].get(enlarged), pass.inverted);
        FFound[static_cast<size_t>(part)] = scan.takeSymbols();
    }

    std::vector<Symbol> finish() override {
        std::vector<Symbol> symbols;
        for (std::vector<Symbol>& found : FFound)
            symbols.insert(symbols.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        return symbols;
    }

private:
    const ScanOptions& FOptions;
    const TDeadline& FDeadline;
    std::vector<TViewSource> FViews;
    std::vector<TMatrixPass> FPasses;
    std::vector<std::vector<Symbol>> FFound; // by pass
};

} // namespace

std::vector<Symbol> scanMatrices(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline) {
    TMatrixScan scan(options, deadline);
    if (!scan.wanted()) return {};
    const std::vector<TViewSource> views = viewsOf(picture);
    std::optional<TView> enlarged;
    for (const TMatrixPass& pass : passesOf(views, options)) {
        if (scan.enough()) break;
        deadline.check();
        scan.scanView(views[pass.view].get(enlarged), pass.inverted);
    }
    return scan.takeSymbols();
}

std::vector<Symbol> scanMatricesOnce(const TGreyPicture& picture, const ScanOptions& options,
                                     const TDeadline& deadline) {
    TMatrixScan scan(options, deadline, false);
    if (!scan.wanted()) return {};
    const std::vector<TViewSource> views = viewsOf(picture);
    if (views.empty()) return {};
    std::optional<TView> enlarged;
    scan.scanView(views.front().get(enlarged), false);
    return scan.takeSymbols();
}

std::unique_ptr<TScanStage> matrixStage(const TGreyPicture& picture, const ScanOptions& options,
                                        const TDeadline& deadline) {
    return std::make_unique<TMatrixStage>(picture, options, deadline);
}

} // namespace barcode
