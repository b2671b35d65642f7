#include "barcode/Linear/ChannelCode.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace barcode::linear {

namespace {

constexpr size_t FINDER = 9;
constexpr int MIN_CHANNELS = 3, MAX_CHANNELS = 8;
// The largest value of each channel count, from 3 channels on.
constexpr std::array<int64_t, 6> MAX_VALUES = {26, 292, 3493, 44072, 576688, 7742862};
constexpr double QUIET_MODULES = 6.0;

// Counts the width sequences of one channel count as the code enumerates them: channel i's space
// takes 1..maxS modules (all that is left in the last channel), its bar 1..maxB, where what one
// channel takes the next has less of; a bar is at least two modules wide when it and the three
// elements before it would otherwise span four modules or less. The finder's last elements count
// as the elements before the first channel.
class TChannelCounter {
public:
    explicit TChannelCounter(int channels) : FChannels(channels), FMemo(size_t{9} * 9 * 9 * 125, -1) {}

    // The rank of the sequence among all of them, or -1 when it is not one the code allows.
    int64_t rank(std::span<const int> spaces, std::span<const int> bars) {
        int64_t rank = 0;
        int maxS = FChannels, maxB = FChannels;
        int b2 = 1, s1 = 1, b1 = 1;
        for (int i = 1; i <= FChannels; ++i) {
            const int s = spaces[static_cast<size_t>(i - 1)], b = bars[static_cast<size_t>(i - 1)];
            const int sLow = i < FChannels ? 1 : maxS;
            if (s < sLow || s > maxS) return -1;
            for (int other = sLow; other < s; ++other) rank += countB(i, maxB, maxS + 1 - other, other, b2, s1, b1);
            maxS = maxS + 1 - s;
            const int bLow = s + b1 + s1 + b2 > 4 ? 1 : 2;
            if (i == FChannels) return bLow <= maxB && b == maxB ? rank : -1;
            if (b < bLow || b > maxB) return -1;
            for (int other = bLow; other < b; ++other) rank += countS(i + 1, maxS, maxB + 1 - other, b1, s, other);
            maxB = maxB + 1 - b;
            b2 = b1, s1 = s, b1 = b;
        }
        return -1;
    }

private:
    static int cap(int x) { return std::min(x, 4); }

    // Sequences from channel i's space on.
    int64_t countS(int i, int maxS, int maxB, int b2, int s1, int b1) {
        int64_t& memo = FMemo[static_cast<size_t>(
            ((((static_cast<long>(i) * 9 + maxS) * 9 + maxB) * 5 + cap(b2)) * 5 + cap(s1)) * 5 + cap(b1))];
        if (memo >= 0) return memo;
        int64_t total = 0;
        for (int s = i < FChannels ? 1 : maxS; s <= maxS; ++s) total += countB(i, maxB, maxS + 1 - s, s, b2, s1, b1);
        return memo = total;
    }
    // Sequences from channel i's bar on, its space `s` modules wide.
    int64_t countB(int i, int maxB, int maxS, int s, int b2, int s1, int b1) {
        const int bLow = s + b1 + s1 + b2 > 4 ? 1 : 2;
        if (i == FChannels) return bLow <= maxB ? 1 : 0;
        int64_t total = 0;
        for (int b = bLow; b <= maxB; ++b) total += countS(i + 1, maxS, maxB + 1 - b, cap(b1), cap(s), cap(b));
        return total;
    }

    int FChannels;
    std::vector<int64_t> FMemo;
};

std::optional<TLinearRead> readChannels(const TRuns& runs, size_t first, size_t last, int channels, double fb,
                                        double fs, double unit);

// The symbol whose finder begins at bar `first`, or nothing.
std::optional<TLinearRead> readFrom(const TRuns& runs, size_t first) {
    const std::vector<int>& w = runs.widths;
    // The finder: nine elements of one width.
    double fb = 0, fs = 0;
    for (size_t k = 0; k < FINDER; ++k) (k % 2 == 0 ? fb : fs) += w[first + k];
    fb /= 5, fs /= 4;
    const double unit = (fb + fs) / 2;
    for (size_t k = 0; k < FINDER; ++k)
        if (std::abs(w[first + k] - (k % 2 == 0 ? fb : fs)) > 0.3 * unit) return std::nullopt;
    // The channels, up to the quiet zone; a space inside may be wider than the quiet zone's least
    // width, so every channel count is tried.
    const double quiet = QUIET_MODULES * unit * 0.8;
    for (int channels = MIN_CHANNELS; channels <= MAX_CHANNELS; ++channels) {
        const size_t last = first + FINDER + 2 * static_cast<size_t>(channels) - 1;
        if (last + 1 >= w.size()) break;
        if (w[last + 1] < quiet) continue;
        if (std::optional<TLinearRead> read = readChannels(runs, first, last, channels, fb, fs, unit)) return read;
    }
    return std::nullopt;
}

// The channels of a symbol whose finder begins at bar `first` and whose last bar is `last`.
std::optional<TLinearRead> readChannels(const TRuns& runs, size_t first, size_t last, int channels, double fb,
                                        double fs, double unit) {
    const std::vector<int>& w = runs.widths;
    // The module from the whole width; ink spread from the finder.
    const double module = (runs.offsets[last + 1] - runs.offsets[first]) / static_cast<double>(4 * channels + 7);
    const double spread = (fb - fs) / 2;
    if (!(module > 0.7) || std::abs(unit - module) > 0.2 * module || std::abs(spread) > 0.35 * module)
        return std::nullopt;
    std::array<int, MAX_CHANNELS> spaces{}, bars{};
    for (int c = 0; c < channels; ++c) {
        for (const bool bar : {false, true}) {
            const size_t at = first + FINDER + 2 * static_cast<size_t>(c) + (bar ? 1 : 0);
            const double modules = (w[at] + (bar ? -spread : spread)) / module;
            const long whole = std::lround(modules);
            // Whole modules only: a slanted picture stretches wide elements more.
            if (whole < 1 || whole > 8 ||
                std::abs(modules - static_cast<double>(whole)) > 0.25 + 0.04 * static_cast<double>(whole))
                return std::nullopt;
            (bar ? bars : spaces)[static_cast<size_t>(c)] = static_cast<int>(whole);
        }
    }
    if (!quietZones(runs, first, last, module, QUIET_MODULES)) return std::nullopt;
    const int64_t value =
        TChannelCounter(channels).rank(std::span<const int>(spaces.data(), static_cast<size_t>(channels)),
                                       std::span<const int>(bars.data(), static_cast<size_t>(channels)));
    if (value < 0 || value > MAX_VALUES[static_cast<size_t>(channels - MIN_CHANNELS)]) return std::nullopt;
    std::string text = std::to_string(value);
    text.insert(0, static_cast<size_t>(channels - 1) - std::min(text.size(), static_cast<size_t>(channels - 1)), '0');
    return TLinearRead{std::move(text), first, last};
}

} // namespace

std::optional<TLinearRead> readChannelCode(const TRuns& runs) {
    const std::vector<int>& w = runs.widths;
    for (size_t first = 1; first + FINDER + 2 * static_cast<size_t>(MIN_CHANNELS) < w.size(); first += 2) {
        // A quiet zone, then a finder of nine equal elements.
        if (w[first - 1] < 4 * w[first]) continue;
        if (w[first + 2] * 2 < w[first] || w[first + 2] > 2 * w[first]) continue;
        if (std::optional<TLinearRead> read = readFrom(runs, first)) return read;
    }
    return std::nullopt;
}

} // namespace barcode::linear
