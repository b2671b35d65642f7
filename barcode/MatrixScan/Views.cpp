// The views of the picture that the matrix stage scans, and the halving and enlarging that make them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "barcode/MatrixScan/Views.h"

namespace barcode::matrixscan {

namespace {

// Views are worked on at most this many pixels; larger pictures are halved until they fit.
constexpr long long MAX_VIEW_PIXELS = 2'400'000;
// Pictures whose shorter side is under this are scaled up before the detectors see them.
constexpr int SMALL_SIDE = 160;
// Halved views are looked at down to this shorter side.
constexpr int MIN_HALVED_SIDE = 100;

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

} // namespace

const TView& TViewSource::get(std::optional<TView>& storage) const {
    if (factor == 1) return *view;
    storage = enlarge(*view, factor, border);
    storage->brief = brief;
    return *storage;
}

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

} // namespace barcode::matrixscan
