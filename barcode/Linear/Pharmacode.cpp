#include "barcode/Linear/Pharmacode.h"

#include <cmath>
#include <string>

namespace barcode::linear {

namespace {

constexpr size_t MIN_BARS = 4;
constexpr size_t MAX_BARS = 16;
constexpr int MIN_VALUE = 3, MAX_VALUE = 131070;
constexpr double QUIET_MODULES = 7.0;

// The symbol whose bars run from bar `first`, or nothing.
std::optional<TLinearRead> readFrom(const TRuns& runs, size_t first) {
    const std::vector<int>& w = runs.widths;
    // The bars up to the first light run that is no space of the symbol: far wider than the others.
    double spaces = 0;
    size_t last = first;
    size_t count = 1;
    for (size_t at = first; at + 2 < w.size(); at += 2) {
        const int space = w[at + 1];
        const double mean = count > 1 ? spaces / static_cast<double>(count - 1) : space;
        if (space > 2.0 * mean || count > MAX_BARS) break;
        spaces += space;
        last = at + 2;
        ++count;
    }
    if (last + 1 >= w.size() || count < MIN_BARS || count > MAX_BARS) return std::nullopt;
    const double space = spaces / static_cast<double>(count - 1);
    // A bar and a space are 3 modules for a narrow bar and 5 for a wide one; a wide bar is wider
    // than a space, a narrow one narrower.
    double modules = 0, length = 0;
    for (size_t at = first; at <= last; at += 2) {
        modules += w[at] > space ? 5 : 3;
        length += w[at] + space;
    }
    const double module = length / modules;
    if (!(module > 0.7)) return std::nullopt;
    // Strict widths: every pitch and space within 0.3 modules of its size, and half a pixel for
    // the sampling.
    const double slack = 0.3 * module + 0.5;
    for (size_t at = first; at <= last; at += 2) {
        const double expected = (w[at] > space ? 5 : 3) * module;
        if (std::abs(w[at] + space - expected) > slack) return std::nullopt;
        if (at < last && std::abs(w[at + 1] - space) > slack) return std::nullopt;
        if (std::abs(w[at] - space) < 0.5 * module) return std::nullopt; // neither narrow nor wide
    }
    // Ink spread within a third of a module: spaces of 1.7 to 2.3 modules.
    if (!(space > 1.7 * module && space < 2.3 * module)) return std::nullopt;
    if (!quietZones(runs, first, last, module, QUIET_MODULES)) return std::nullopt;
    long value = 0;
    bool anyWide = false;
    for (size_t at = first; at <= last; at += 2) {
        value = value * 2 + (w[at] > space ? 2 : 1);
        anyWide = anyWide || w[at] > space;
    }
    // Thin lines evenly spaced are common in pictures (lines of text among them): narrow bars alone
    // are not taken.
    if (!anyWide) return std::nullopt;
    if (value < MIN_VALUE || value > MAX_VALUE) return std::nullopt;
    return TLinearRead{std::to_string(value), first, last};
}

} // namespace

bool pharmacodeReadForwards(int orientation) {
    const int o = ((orientation % 360) + 360) % 360;
    return o <= 90 || o > 270;
}

std::optional<TLinearRead> readPharmacode(const TRuns& runs) {
    const std::vector<int>& w = runs.widths;
    for (size_t first = 1; first + 2 * MIN_BARS - 1 < w.size(); first += 2) {
        if (w[first - 1] < 2 * w[first] + w[first + 1]) continue; // the quiet zone first
        if (std::optional<TLinearRead> read = readFrom(runs, first)) return read;
    }
    return std::nullopt;
}

} // namespace barcode::linear
