// Whether a read along a row is a symbol of its own: the module size of its bars and spaces, the
// quiet zones beside its end guards, and the bars that go on past them when it is a part of
// something longer.

#include "barcode/LineScan/QuietZones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

namespace barcode::linescan {

namespace {

// In modules: the quiet zone, how far bars going on past a guard make a part, the widest element.
constexpr float QUIET_MODULES = 5.0f;
constexpr float BEYOND_MODULES = 12.0f;
constexpr float MAX_ELEMENT_MODULES = 4.8f;

// Whole when, going from `at` in direction `step`, a light run of QUIET_MODULES follows the end
// guard (`guard` modules away); Part when bars go on for BEYOND_MODULES more without one. The
// module, measured from the narrowest elements, may be too small under perspective: the slack
// keeps a real symbol whole.
TCoverage quietBeside(const TBitArray& row, float at, int step, float guard, float module) {
    const int reach = static_cast<int>(std::ceil((guard + BEYOND_MODULES) * module)) + 2;
    const int quiet = static_cast<int>(std::ceil(QUIET_MODULES * module));
    int x = static_cast<int>(at);
    for (int walked = 0; walked <= reach; ++walked, x += step) {
        if (x < 0 || x >= row.size()) return TCoverage::Unsure; // the line ends at the symbol
        if (row.getBit(x)) continue;
        // A light run: long enough to be the quiet zone?
        int length = 0;
        for (int y = x; y >= 0 && y < row.size() && !row.getBit(y) && length < quiet; y += step) ++length;
        if (length >= quiet) return TCoverage::Whole;
        x += step * (length - 1);
        walked += length - 1;
    }
    return TCoverage::Part;
}

// How far the outer edge of each end guard lies from the point a reader reports for it, in
// modules; empty for symbologies whose readers check their surroundings themselves.
std::optional<std::array<float, 2>> guardModules(Format format) {
    switch (format) {
    case Format::Code128: return std::array{5.5f, 6.5f};
    case Format::Code93: return std::array{4.5f, 5.5f};
    case Format::Code39:
    case Format::Codabar: return std::array{8.0f, 8.0f};
    case Format::Itf: return std::array{4.0f, 5.0f};
    case Format::Ean13:
    case Format::UpcA:
    case Format::Ean8: return std::array{1.5f, 1.5f};
    case Format::UpcE: return std::array{1.5f, 3.0f};
    default: return std::nullopt;
    }
}

} // namespace

bool wideQuietZones(const TBitArray& row, Format format, float left, float right) {
    if (format != Format::Ean8 && format != Format::UpcE) return true;
    // Guard centre to guard centre, in modules; the end guard's outer edge from its centre.
    const float span = format == Format::Ean8 ? 64.0f : 46.5f;
    const float endHalf = format == Format::Ean8 ? 1.5f : 3.0f;
    const float module = (right - left) / span;
    if (!(module > 0.5f)) return false;
    const int a0 = static_cast<int>(left - 6.5f * module), a1 = static_cast<int>(left - 2.0f * module);
    const int b0 = static_cast<int>(std::ceil(right + (endHalf + 0.5f) * module));
    const int b1 = static_cast<int>(std::ceil(right + (endHalf + 5.0f) * module));
    if (a0 < 0 || b1 > row.size()) return false;
    return row.isRange(a0, a1, false) && row.isRange(b0, b1, false);
}

TCoverage wholeSymbol(const TBitArray& row, Format format, float left, float right, std::vector<int>& widths,
                      std::optional<float> addonEnd) {
    const std::optional<std::array<float, 2>> guards = guardModules(format);
    if (!guards) return TCoverage::Whole; // the symbology's reader checks its own surroundings
    if (!(left >= 0) || !(right <= static_cast<float>(row.size())) || !(right > left)) return TCoverage::Unsure;
    const int from = static_cast<int>(left), to = static_cast<int>(right);
    // Element widths between the ends; the module is the width below which a fifth of them lie.
    widths.clear();
    for (int x = from; x < to;) {
        const int end = std::min(to, row.getBit(x) ? row.getNextUnset(x) : row.getNextSet(x));
        widths.push_back(end - x);
        x = end;
    }
    if (widths.size() < 5) return TCoverage::Unsure;
    std::vector<int> sorted = widths;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 5), sorted.end());
    const float module = static_cast<float>(std::max(1, sorted[sorted.size() / 5]));
    // No element of these symbologies is wider than four modules (wide elements: three).
    const float widest = MAX_ELEMENT_MODULES * module + 1.5f;
    for (size_t i = 1; i + 1 < widths.size(); ++i) // the first and last are cut by the ends
        if (static_cast<float>(widths[i]) > widest) return TCoverage::Unsure;
    const TCoverage before = quietBeside(row, left, -1, (*guards)[0], module);
    const TCoverage after =
        addonEnd ? quietBeside(row, *addonEnd, +1, 0.5f, module) : quietBeside(row, right, +1, (*guards)[1], module);
    if (before == TCoverage::Part || after == TCoverage::Part) return TCoverage::Part;
    return before == TCoverage::Whole && after == TCoverage::Whole ? TCoverage::Whole : TCoverage::Unsure;
}

} // namespace barcode::linescan
