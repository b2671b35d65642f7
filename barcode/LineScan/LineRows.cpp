// From a line's grey samples to the rows the readers decode: a local threshold and the histogram
// valley on sharpened levels, the stretches that may hold a symbol, and copies and inversions of
// rows.

#include "barcode/LineScan/LineRows.h"

#include <algorithm>

#include "barcode/Model/GlobalHistogramBinarizer.h"

namespace barcode::linescan {

namespace {

// A line crosses a symbol only where it meets this many bars and spaces in a row, none wider than
// MAX_ELEMENT samples: the 23 of one row of a stacked DataBar symbol, from guard bar to guard bar.
constexpr int MIN_ELEMENTS = 23;
// A UPC/EAN add-on of two digits: its start guard, two digits and the separator between them.
constexpr int MIN_ADDON_ELEMENTS = 12;

// Packs the samples for which dark(i) holds into a row of n bits.
template <typename Dark>
void packRow(int n, TBitArray& row, Dark dark) {
    if (row.size() != n) row = TBitArray(n);
    std::vector<uint32_t>& words = row.bits();
    for (int w = 0; w * 32 < n; ++w) {
        const int base = w * 32, count = std::min(32, n - base);
        uint32_t word = 0;
        for (int b = 0; b < count; ++b) word |= static_cast<uint32_t>(dark(base + b)) << b;
        words[static_cast<size_t>(w)] = word;
    }
}

// The samples in each block of the local threshold.
constexpr int LOCAL_BLOCK = 8;

} // namespace

void binarizeLocal(const std::vector<uint8_t>& grey, int lineThreshold, TLocalScratch& scratch, TBitArray& row) {
    const int n = static_cast<int>(grey.size());
    const int blocks = (n + LOCAL_BLOCK - 1) / LOCAL_BLOCK;
    std::vector<uint8_t>& lows = scratch.lows;
    std::vector<uint8_t>& highs = scratch.highs;
    lows.assign(static_cast<size_t>(blocks), 255);
    highs.assign(static_cast<size_t>(blocks), 0);
    for (int b = 0; b < blocks; ++b) {
        uint8_t lo = 255, hi = 0;
        const int end = std::min(n, (b + 1) * LOCAL_BLOCK);
        for (int i = b * LOCAL_BLOCK; i < end; ++i) {
            lo = std::min(lo, grey[static_cast<size_t>(i)]);
            hi = std::max(hi, grey[static_cast<size_t>(i)]);
        }
        lows[static_cast<size_t>(b)] = lo;
        highs[static_cast<size_t>(b)] = hi;
    }
    // Blocks with contrast split at their middle level; a flat block takes the threshold of the
    // nearest block with contrast, so that an evenly shaded quiet zone beside bars under uneven
    // light stays light. A line without contrast anywhere takes the line's threshold.
    std::vector<int>& thresholds = scratch.thresholds;
    thresholds.assign(static_cast<size_t>(blocks), -1);
    for (int b = 0; b < blocks; ++b) {
        const size_t l = static_cast<size_t>(std::max(b - 1, 0)), r = static_cast<size_t>(std::min(b + 1, blocks - 1));
        const int lo = std::min({lows[l], lows[static_cast<size_t>(b)], lows[r]});
        const int hi = std::max({highs[l], highs[static_cast<size_t>(b)], highs[r]});
        if (hi - lo >= 24) thresholds[static_cast<size_t>(b)] = (lo + hi + 1) / 2;
    }
    std::vector<int>& leftDistance = scratch.leftDistance;
    std::vector<int>& leftThreshold = scratch.leftThreshold;
    leftDistance.assign(static_cast<size_t>(blocks), 0);
    leftThreshold.assign(static_cast<size_t>(blocks), -1);
    for (int b = 0, distance = 0, last = -1; b < blocks; ++b) {
        if (thresholds[static_cast<size_t>(b)] >= 0)
            last = thresholds[static_cast<size_t>(b)], distance = 0;
        else
            ++distance;
        leftThreshold[static_cast<size_t>(b)] = last;
        leftDistance[static_cast<size_t>(b)] = distance;
    }
    for (int b = blocks - 1, distance = 0, last = -1; b >= 0; --b) {
        const size_t at = static_cast<size_t>(b);
        if (thresholds[at] >= 0)
            last = thresholds[at], distance = 0;
        else
            ++distance;
        if (thresholds[at] >= 0) continue;
        const bool useRight = last >= 0 && (leftThreshold[at] < 0 || distance < leftDistance[at]);
        thresholds[at] = useRight ? last : leftThreshold[at] >= 0 ? leftThreshold[at] : lineThreshold;
    }
    const uint8_t* g = grey.data();
    const int* t = thresholds.data();
    packRow(n, row, [&](int i) { return g[i] < t[i / LOCAL_BLOCK]; });
}

int histogramThreshold(const std::vector<uint8_t>& grey) {
    std::array<int, 1 << TGlobalHistogramBinarizer::HISTOGRAM_BITS> buckets{};
    for (uint8_t v : grey) ++buckets[static_cast<size_t>(v >> TGlobalHistogramBinarizer::HISTOGRAM_SHIFT)];
    return TGlobalHistogramBinarizer::estimateBlackPoint(buckets);
}

void binarizeSharpened(const std::vector<uint8_t>& grey, int blackPoint, TBitArray& row) {
    const int n = static_cast<int>(grey.size());
    const uint8_t* g = grey.data();
    packRow(n, row, [&](int x) {
        if (x < 1 || x + 1 >= n) return false;
        const int sharpened = (4 * g[x] - g[x - 1] - g[x + 1]) / 2;
        return sharpened < blackPoint;
    });
}

void findBursts(const TBitArray& row, std::vector<std::array<int, 2>>& bursts,
                std::vector<std::array<int, 2>>* shortBursts) {
    bursts.clear();
    if (shortBursts) shortBursts->clear();
    constexpr int MARGIN = 2 * MAX_ELEMENT;
    int count = 0, burstStart = 0;
    bool dark = row.getBit(0);
    const auto close = [&](int end) {
        const int from = std::max(0, burstStart - MARGIN), to = std::min(row.size(), end + MARGIN);
        if (count < MIN_ELEMENTS) {
            // Too few elements for most symbols, but right after one: an add-on beyond a gap wider
            // than any element, which the symbol's read takes with it.
            if (count >= MIN_ADDON_ELEMENTS && !bursts.empty() && from <= bursts.back()[1]) bursts.back()[1] = to;
            if (count < SHORT_MIN_ELEMENTS || !shortBursts) return;
        }
        std::vector<std::array<int, 2>>& into = count < MIN_ELEMENTS ? *shortBursts : bursts;
        if (!into.empty() && from <= into.back()[1])
            into.back()[1] = to;
        else
            into.push_back({from, to});
    };
    for (int x = 0; x < row.size();) {
        const int end = dark ? row.getNextUnset(x) : row.getNextSet(x);
        if (end - x <= MAX_ELEMENT) {
            if (count++ == 0) burstStart = x;
        } else {
            close(x);
            count = 0;
        }
        x = end;
        dark = !dark;
    }
    close(row.size());
}

void copyRange(const TBitArray& row, int start, int end, TBitArray& out, int before, int after) {
    const int size = std::max(1, before + end - start + after);
    if (out.size() == size)
        out.clear();
    else
        out = TBitArray(size);
    for (int x = row.getNextSet(start); x < end;) {
        const int runEnd = std::min(end, row.getNextUnset(x));
        out.setRange(before + x - start, before + runEnd - start);
        x = row.getNextSet(runEnd);
    }
}

void invertRow(TBitArray& row) {
    for (uint32_t& word : row.bits()) word = ~word;
    // Bits past the end stay clear, so that searches stop at the row's end.
    const int tail = row.size() & 31;
    if (tail != 0) row.bits().back() &= (1u << tail) - 1u;
}

} // namespace barcode::linescan
