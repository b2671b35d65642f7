// One-dimensional symbols at any angle: straight scan lines sampled from the grey picture in many
// directions, each binarized on its own and handed to the one-dimensional readers' row decoding.
// A read is kept only when a second line confirms it (or its own check is strong), and a shorter
// read found inside a longer symbol is dropped.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <numbers>
#include <utility>

#include "barcode/Common/Exceptions.h"
#include "barcode/Model/GlobalHistogramBinarizer.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/Code39Reader.h"
#include "barcode/OneD/Code93Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/ITFReader.h"
#include "barcode/OneD/UPCEANReader.h"
#include "barcode/OneD/UPCEReader.h"
#include "barcode/OnePass/ScanManager.h"
#include "barcode/LineScan/LineScan.h"
#include "barcode/Registry/Readers.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

namespace {

// A picture side up to which lines are sampled from the picture itself; larger pictures are first
// shrunk by a whole factor (box average), which keeps bars of photos readable and the cost bounded.
constexpr int WORK_SIDE = 1400;
// Lines shorter than this cannot hold the smallest symbol.
constexpr int MIN_LINE_LENGTH = 40;
// A line crosses a symbol only where it meets this many bars and spaces in a row, none wider than
// MAX_ELEMENT samples (the widest element of a symbol in the work picture): the 23 of one row of a
// stacked DataBar symbol, from guard bar to guard bar.
constexpr int MIN_ELEMENTS = 23;
constexpr int MAX_ELEMENT = 48;
// Pictures up to this side are sampled a second time every half pixel when nothing was found.
constexpr int FINE_SIDE = 512;

// The grey picture the lines are sampled from: the picture itself, or a box-averaged copy.
struct TWorkPicture {
    std::vector<uint8_t> shrunk;
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int factor = 1; // picture pixels per work pixel on each side
};

TWorkPicture workPicture(const TGreyPicture& picture, bool fullSize) {
    TWorkPicture work;
    const int side = std::max(picture.width, picture.height);
    work.factor = side > WORK_SIDE && !fullSize ? (side + WORK_SIDE - 1) / WORK_SIDE : 1;
    if (work.factor == 1) {
        work.pixels = picture.pixels();
        work.width = picture.width;
        work.height = picture.height;
        return work;
    }
    const int f = work.factor;
    work.width = picture.width / f;
    work.height = picture.height / f;
    work.shrunk.resize(static_cast<size_t>(work.width) * static_cast<size_t>(work.height));
    const uint8_t* in = picture.pixels();
    // Each band of f rows is summed column by column first, then f columns at a time.
    const size_t used = static_cast<size_t>(work.width) * static_cast<size_t>(f);
    std::vector<uint32_t> columns(used);
    for (int y = 0; y < work.height; ++y) {
        std::fill(columns.begin(), columns.end(), 0u);
        for (int dy = 0; dy < f; ++dy) {
            const uint8_t* row = in + static_cast<size_t>(y * f + dy) * static_cast<size_t>(picture.width);
            for (size_t x = 0; x < used; ++x) columns[x] += row[x];
        }
        const uint32_t area = static_cast<uint32_t>(f * f);
        uint8_t* out = work.shrunk.data() + static_cast<size_t>(y) * static_cast<size_t>(work.width);
        for (size_t x = 0; x < static_cast<size_t>(work.width); ++x) {
            uint32_t sum = 0;
            for (size_t dx = 0; dx < static_cast<size_t>(f); ++dx) sum += columns[x * static_cast<size_t>(f) + dx];
            out[x] = static_cast<uint8_t>(sum / area);
        }
    }
    work.pixels = work.shrunk.data();
    return work;
}

// A straight line through the work picture: from (x0, y0), one pixel per sample along (dx, dy).
struct TLine {
    float x0 = 0, y0 = 0, dx = 1, dy = 0;
    int length = 0;
};

// The line at `offset` along the normal of direction `angle`, clipped to the picture.
std::optional<TLine> clipLine(float cosA, float sinA, float offset, int width, int height) {
    const float bx = -sinA * offset, by = cosA * offset;
    float lo = -1e9f, hi = 1e9f;
    const auto clip = [&](float base, float dir, float size) {
        if (std::fabs(dir) < 1e-6f) {
            if (base < 0 || base > size - 1) hi = lo - 1;
            return;
        }
        float a = (0 - base) / dir, b = (size - 1 - base) / dir;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    clip(bx, cosA, static_cast<float>(width));
    clip(by, sinA, static_cast<float>(height));
    if (!(hi - lo >= MIN_LINE_LENGTH)) return std::nullopt;
    TLine line;
    line.x0 = bx + lo * cosA;
    line.y0 = by + lo * sinA;
    line.dx = cosA;
    line.dy = sinA;
    line.length = static_cast<int>(hi - lo) + 1;
    return line;
}

// Bilinear samples of the grey levels along a line, in 16.16 fixed point (the line lies inside the
// picture, so every step stays within it).
void sampleLine(const TWorkPicture& work, const TLine& line, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(line.length));
    constexpr float ONE = 65536.0f;
    const int64_t maxX = static_cast<int64_t>(work.width - 1) << 16, maxY = static_cast<int64_t>(work.height - 1) << 16;
    int64_t x = std::clamp(static_cast<int64_t>(line.x0 * ONE), int64_t{0}, maxX);
    int64_t y = std::clamp(static_cast<int64_t>(line.y0 * ONE), int64_t{0}, maxY);
    const int64_t dx = static_cast<int64_t>(line.dx * ONE), dy = static_cast<int64_t>(line.dy * ONE);
    // Read into locals once: the samples are stored through a byte pointer, which may alias anything.
    const size_t stride = static_cast<size_t>(work.width);
    const int width = work.width, height = work.height;
    const uint8_t* const pixels = work.pixels;
    const auto sample = [=](int64_t cx, int64_t cy) {
        const int ix = static_cast<int>(cx >> 16), iy = static_cast<int>(cy >> 16);
        const uint32_t fx = static_cast<uint32_t>(cx & 0xffff) >> 8, fy = static_cast<uint32_t>(cy & 0xffff) >> 8;
        const uint8_t* p = pixels + static_cast<size_t>(iy) * stride + static_cast<size_t>(ix);
        const size_t right = ix + 1 < width ? 1 : 0;
        const size_t down = iy + 1 < height ? stride : 0;
        const uint32_t top = p[0] * (256 - fx) + p[right] * fx;
        const uint32_t bottom = p[down] * (256 - fx) + p[down + right] * fx;
        return static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
    };
    const int length = line.length;
    const int64_t last = length - 1;
    const int64_t endX = x + last * dx, endY = y + last * dy;
    uint8_t* o = out.data();
    if (endX >= 0 && endX <= maxX && endY >= 0 && endY <= maxY) {
        // Both ends inside: so is every step between them.
        for (int i = 0; i < length; ++i, x += dx, y += dy) o[i] = sample(x, y);
        return;
    }
    for (int i = 0; i < length; ++i, x += dx, y += dy)
        o[i] = sample(std::clamp(x, int64_t{0}, maxX), std::clamp(y, int64_t{0}, maxY));
}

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

// Scratch space of the local threshold, kept from line to line.
struct TLocalScratch {
    std::vector<uint8_t> lows, highs;
    std::vector<int> thresholds, leftDistance, leftThreshold;
};

// The local threshold: the middle of the darkest and lightest level of the neighbouring blocks of
// LOCAL_BLOCK samples; where they hold too little contrast (a quiet zone, or inside a wide bar), the
// line's own histogram threshold decides.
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

// The fast path's row threshold: the valley of the line's histogram, on neighbour-sharpened levels.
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

// The stretches of a line that may hold a symbol: MIN_ELEMENTS bars and spaces in a row, none wider
// than MAX_ELEMENT, widened on both sides by room for quiet zones; [start, end) each, in order.
void findBursts(const TBitArray& row, std::vector<std::array<int, 2>>& bursts) {
    bursts.clear();
    constexpr int MARGIN = 2 * MAX_ELEMENT;
    int count = 0, burstStart = 0;
    bool dark = row.getBit(0);
    const auto close = [&](int end) {
        if (count < MIN_ELEMENTS) return;
        const int from = std::max(0, burstStart - MARGIN), to = std::min(row.size(), end + MARGIN);
        if (!bursts.empty() && from <= bursts.back()[1])
            bursts.back()[1] = to;
        else
            bursts.push_back({from, to});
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

// Bits [start, end) of a row as a row of their own.
void copyRange(const TBitArray& row, int start, int end, TBitArray& out) {
    if (out.size() == std::max(1, end - start))
        out.clear();
    else
        out = TBitArray(std::max(1, end - start));
    for (int x = row.getNextSet(start); x < end;) {
        const int runEnd = std::min(end, row.getNextUnset(x));
        out.setRange(x - start, runEnd - start);
        x = row.getNextSet(runEnd);
    }
}

void invertRow(TBitArray& row) {
    for (uint32_t& word : row.bits()) word = ~word;
    // Bits past the end stay clear, so that searches stop at the row's end.
    const int tail = row.size() & 31;
    if (tail != 0) row.bits().back() &= (1u << tail) - 1u;
}

// One read along one line, in picture coordinates.
struct TSighting {
    Symbol symbol;
    Point from, to;       // the ends of the read along the line
    bool partial = false; // the bars went on past an end: this line saw a part of something longer
};

// Reads seen along several lines, grouped by format, text and place.
struct TCandidate {
    Symbol symbol;
    float left, top, right, bottom;
    int lines = 0;
    int partialLines = 0;          // lines that decoded it but saw the bars go on past its ends
    int lastLine = -1;             // the line that saw it last: one line counts once
    std::array<int, 24> linesAt{}; // lines that read it, by orientation in steps of 15 degrees
    bool strong = false;           // its own check leaves no doubt: one line is enough
    bool dropped = false;

    bool touches(const TSighting& s, float margin) const {
        const float l = std::min(s.from.x, s.to.x), r = std::max(s.from.x, s.to.x);
        const float t = std::min(s.from.y, s.to.y), b = std::max(s.from.y, s.to.y);
        return l - margin <= right && left - margin <= r && t - margin <= bottom && top - margin <= b;
    }
    bool overlaps(const TCandidate& o) const {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    float size() const { return std::max(right - left, bottom - top); }
    bool confirmed(int minLines) const { return !dropped && partialLines * 2 < lines && (strong || lines >= minLines); }
};

bool isUpcEan(Format f) { return f == Format::Ean13 || f == Format::UpcA || f == Format::Ean8 || f == Format::UpcE; }
bool isLongUpcEan(Format f) { return f == Format::Ean13 || f == Format::UpcA; }
size_t digitsOf(const Symbol& s) {
    return s.format == Format::UpcA ? s.text.size() + 1 : s.text.size(); // UPC-A is EAN-13 with a leading 0
}

// An EAN-13 with a leading 0 is a UPC-A when UPC-A is wanted, as the fast pass reports it.
bool chooseUpcEanFormat(Symbol& symbol, const ScanOptions& options) {
    if (symbol.format != Format::Ean13) return true;
    const bool upcWanted = formatWanted(options, Format::UpcA);
    const bool eanListed = !options.formats.empty() && formatWanted(options, Format::Ean13);
    if (!symbol.text.empty() && symbol.text[0] == '0' && upcWanted && !eanListed) {
        symbol.text.erase(0, 1);
        symbol.format = Format::UpcA;
    }
    return formatWanted(options, symbol.format);
}

// One read along one line, with the line that made it: reads of one line count once.
struct TLineSighting {
    TSighting sighting;
    int line = 0;
};

// Characters from which a Code 128 or Code 93 read needs no second line.
constexpr size_t LONG_SYMBOL = 12;

// Directions of the scan lines: every 15 degrees; the reversed reads cover the other half turn.
constexpr int ANGLES = 12;
// Lines three pixels apart, finer than the fast pass's five rows: any symbol tall enough to read is
// crossed by several lines at its own angle.
constexpr float LINE_STEP = 3.0f;

// Reads lines of the work picture and reports every read as a sighting. Each reader keeps its own
// one-dimensional readers and scratch rows, so that readers on several threads share nothing but
// the (unchanged) work picture.
class TLineReader {
public:
    TLineReader(const TWorkPicture& work, const ScanOptions& options, int firstLine)
        : FOptions(options), FHints(hintsFor(options)), FWork(work), FLineNumber(firstLine) {
        const auto want = [&](Format f) { return formatWanted(options, f); };
        if (want(Format::Code128)) FReaders.push_back(std::make_unique<TCode128Reader>());
        if (want(Format::Code93)) FReaders.push_back(std::make_unique<TCode93Reader>());
        if (want(Format::Code39))
            FReaders.push_back(std::make_unique<TCode39Reader>(options.code39CheckDigit, options.code39Extended));
        if (want(Format::Itf)) FReaders.push_back(std::make_unique<TITFReader>());
        if (want(Format::Ean13) || want(Format::UpcA)) FReaders.push_back(std::make_unique<TEAN13Reader>());
        if (want(Format::Ean8)) FReaders.push_back(std::make_unique<TEAN8Reader>());
        if (want(Format::UpcE)) FReaders.push_back(std::make_unique<TUPCEReader>());
        for (std::unique_ptr<TOneDReader>& reader : lineReaders(options)) FReaders.push_back(std::move(reader));
        // The readers see every format they are asked for; the choice between them is made here.
        FHints.remove(TDecodeHintType::POSSIBLE_FORMATS);
        for (const auto& reader : FReaders) FUpcEan.push_back(dynamic_cast<TUPCEANReader*>(reader.get()));
    }

    bool empty() const { return FReaders.empty() || FWork.width < 2 || FWork.height < 2; }

    // Every line at angle number `a` (of ANGLES), LINE_STEP apart across the whole picture.
    void scanAngle(int a, bool inverted) {
        const double radians = std::numbers::pi * a / ANGLES;
        const float cosA = static_cast<float>(std::cos(radians)), sinA = static_cast<float>(std::sin(radians));
        // Offsets along the normal (-sin, cos) that reach the picture's corners.
        float lo = 1e9f, hi = -1e9f;
        for (const auto& [cx, cy] : std::array<std::array<float, 2>, 4>{
                 {{0, 0},
                  {static_cast<float>(FWork.width - 1), 0},
                  {0, static_cast<float>(FWork.height - 1)},
                  {static_cast<float>(FWork.width - 1), static_cast<float>(FWork.height - 1)}}}) {
            const float o = -sinA * cx + cosA * cy;
            lo = std::min(lo, o);
            hi = std::max(hi, o);
        }
        const int angleDegrees = static_cast<int>(std::lround(180.0 * a / ANGLES));
        const int lines = static_cast<int>((hi - lo) / LINE_STEP) + 1;
        const int first = FLineNumber;
        std::vector<uint8_t> read(static_cast<size_t>(lines) + 1, 0);
        const auto scanAt = [&](int k) {
            const float offset = lo + LINE_STEP / 2 + static_cast<float>(k) * LINE_STEP;
            if (offset > hi) return;
            const std::optional<TLine> line = clipLine(cosA, sinA, offset, FWork.width, FWork.height);
            if (!line) return;
            const size_t before = FSightings.size();
            scanLine(*line, angleDegrees, inverted, first + k);
            read[static_cast<size_t>(k)] = FSightings.size() > before ? 1 : 0;
        };
        // Small pictures: every line. Larger ones: every second line, then the lines between where
        // a neighbour read something, for the second line that confirms it. Only a symbol thinner
        // than two line steps can be missed that way.
        const bool everyLine = std::max(FWork.width, FWork.height) <= FINE_SIDE;
        for (int k = 0; k < lines; k += everyLine ? 1 : 2) scanAt(k);
        if (!everyLine) {
            for (size_t k = 1; k < static_cast<size_t>(lines); k += 2)
                if (read[k - 1] != 0 || read[k + 1] != 0) scanAt(static_cast<int>(k));
            // Reads in the order of the lines, as if every line had been read in turn.
            std::stable_sort(FSightings.begin(), FSightings.end(),
                             [](const TLineSighting& x, const TLineSighting& y) { return x.line < y.line; });
        }
        FLineNumber = first + lines;
    }

    // Rows and columns sampled every half pixel, for bars of a pixel or two that the whole-pixel
    // samples blur together.
    void scanFine(bool inverted) {
        for (const int angleDegrees : {0, 90}) {
            const float cosA = angleDegrees == 0 ? 1.0f : 0.0f, sinA = angleDegrees == 0 ? 0.0f : 1.0f;
            const int across = angleDegrees == 0 ? FWork.height : FWork.width;
            for (int k = 0;; ++k) {
                const float offset = LINE_STEP / 2 + static_cast<float>(k) * LINE_STEP;
                if (offset > static_cast<float>(across - 1)) break;
                const float normal = angleDegrees == 0 ? offset : -offset;
                std::optional<TLine> line = clipLine(cosA, sinA, normal, FWork.width, FWork.height);
                if (!line) continue;
                line->dx /= 2;
                line->dy /= 2;
                line->length = 2 * line->length - 1;
                scanLine(*line, angleDegrees, inverted);
            }
        }
    }

    // Reads along one line; `number` tells the line apart from the others (the next one by default).
    void scanLine(const TLine& line, int angleDegrees, bool inverted, std::optional<int> number = std::nullopt) {
        FLineNumber = number ? *number : FLineNumber + 1;
        sampleLine(FWork, line, FGrey);
        const int lineThreshold = histogramThreshold(FGrey);
        if (lineThreshold < 0) return; // too uniform to hold bars
        binarizeLocal(FGrey, lineThreshold, FLocal, FLineRow);
        if (decodeBursts(line, angleDegrees, inverted)) return;
        // The second way: the line's histogram valley on sharpened levels.
        binarizeSharpened(FGrey, lineThreshold, FLineRow);
        decodeBursts(line, angleDegrees, inverted);
    }

    std::vector<TLineSighting> takeSightings() { return std::exchange(FSightings, {}); }

private:
    bool decodeBursts(const TLine& line, int angleDegrees, bool inverted) {
        findBursts(FLineRow, FBursts);
        bool found = false;
        for (const auto& [start, end] : FBursts) {
            copyRange(FLineRow, start, end, FRow);
            FRowStart = start;
            found = decodeBothWays(line, angleDegrees, inverted) || found;
        }
        return found;
    }

    // Reads the row forwards and backwards (and inverted when asked); true when anything was read.
    bool decodeBothWays(const TLine& line, int angleDegrees, bool inverted) {
        bool found = false;
        for (int pass = 0; pass < (inverted ? 2 : 1) && !found; ++pass) {
            if (pass == 1) invertRow(FRow);
            for (int way = 0; way < 2; ++way) {
                if (way == 1) FRow.reverse();
                found = decodeRow(line, angleDegrees, way == 1) || found;
            }
            FRow.reverse(); // back to the line's own direction
        }
        return found;
    }

    bool decodeRow(const TLine& line, int angleDegrees, bool reversed) {
        bool found = false;
        // The UPC/EAN readers all start at the row's first start guard: it is looked for once.
        std::optional<std::optional<TGuardRange>> startGuard;
        for (size_t r = 0; r < FReaders.size(); ++r) {
            std::unique_ptr<TReadResult> result;
            try {
                if (TUPCEANReader* upcEan = FUpcEan[r]) {
                    if (!startGuard) startGuard = TUPCEANReader::findStartGuardPattern(FRow);
                    if (*startGuard) result = upcEan->doDecodeRow(0, FRow, **startGuard, &FHints);
                } else {
                    result = FReaders[r]->decodeRow(FLineNumber, FRow, &FHints);
                }
            } catch (const EBarcodeError&) {
                continue; // a malformed candidate is skipped
            }
            if (!result || result->resultPoints().size() < 2) continue;
            std::optional<Symbol> symbol = toSymbol(*result, FOptions);
            if (!symbol) continue;
            if (!chooseUpcEanFormat(*symbol, FOptions) || !formatWanted(FOptions, symbol->format)) continue;
            const float x0 = result->resultPoints()[0].x(), x1 = result->resultPoints()[1].x();
            if (!wideQuietZones(symbol->format, x0, x1)) continue;
            const TCoverage coverage = wholeSymbol(symbol->format, x0, x1);
            if (coverage == TCoverage::Unsure) continue;
            // One or two Code 39 characters without a check are met by chance in regular patterns.
            if (symbol->format == Format::Code39 && symbol->text.size() < 3) continue;
            const auto toPicture = [&](float x) {
                const float along =
                    static_cast<float>(FRowStart) + (reversed ? static_cast<float>(FRow.size() - 1) - x : x);
                const float f = static_cast<float>(FWork.factor);
                const float centre = (f - 1) / 2;
                return Point{(line.x0 + along * line.dx) * f + centre, (line.y0 + along * line.dy) * f + centre};
            };
            const Point from = toPicture(x0), to = toPicture(x1);
            symbol->points = {from, to};
            symbol->orientation = (angleDegrees + (reversed ? 180 : 0)) % 360;
            FSightings.push_back({{std::move(*symbol), from, to, coverage == TCoverage::Part}, FLineNumber});
            found = coverage == TCoverage::Whole || found;
        }
        return found;
    }

    // EAN-8 and UPC-E fit inside the bars of a longer UPC/EAN symbol: they are taken only with five
    // light modules on each side, which no digit of a longer symbol leaves.
    bool wideQuietZones(Format format, float left, float right) const {
        if (format != Format::Ean8 && format != Format::UpcE) return true;
        // Guard centre to guard centre, in modules; the end guard's outer edge from its centre.
        const float span = format == Format::Ean8 ? 64.0f : 46.5f;
        const float endHalf = format == Format::Ean8 ? 1.5f : 3.0f;
        const float module = (right - left) / span;
        if (!(module > 0.5f)) return false;
        const int a0 = static_cast<int>(left - 6.5f * module), a1 = static_cast<int>(left - 2.0f * module);
        const int b0 = static_cast<int>(std::ceil(right + (endHalf + 0.5f) * module));
        const int b1 = static_cast<int>(std::ceil(right + (endHalf + 5.0f) * module));
        if (a0 < 0 || b1 > FRow.size()) return false;
        return FRow.isRange(a0, a1, false) && FRow.isRange(b0, b1, false);
    }

    // A read stands only as a whole symbol: the bars and spaces between its ends fit one module size,
    // and a quiet zone of QUIET_MODULES follows each end guard at once. Bars that go on past an end
    // with the same module size make the read a part of something longer (another symbology, the
    // modules of a two-dimensional symbol), and a check character met by chance there is refused.
    enum class TCoverage : uint8_t {
        Whole,  // quiet zones at both ends
        Unsure, // the line ends at the symbol, or its widths do not fit one module: no evidence
        Part,   // bars go on past an end: a part of something longer, which counts against the read
    };
    TCoverage wholeSymbol(Format format, float left, float right) const {
        const std::optional<std::array<float, 2>> guards = guardModules(format);
        if (!guards) return TCoverage::Whole; // the symbology's reader checks its own surroundings
        if (!(left >= 0) || !(right <= static_cast<float>(FRow.size())) || !(right > left)) return TCoverage::Unsure;
        const int from = static_cast<int>(left), to = static_cast<int>(right);
        // Element widths between the ends; the module is the width below which a fifth of them lie.
        FWidths.clear();
        for (int x = from; x < to;) {
            const int end = std::min(to, FRow.getBit(x) ? FRow.getNextUnset(x) : FRow.getNextSet(x));
            FWidths.push_back(end - x);
            x = end;
        }
        if (FWidths.size() < 5) return TCoverage::Unsure;
        std::vector<int> sorted = FWidths;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 5), sorted.end());
        const float module = static_cast<float>(std::max(1, sorted[sorted.size() / 5]));
        // No element of these symbologies is wider than four modules (wide elements: three).
        const float widest = MAX_ELEMENT_MODULES * module + 1.5f;
        for (size_t i = 1; i + 1 < FWidths.size(); ++i) // the first and last are cut by the ends
            if (static_cast<float>(FWidths[i]) > widest) return TCoverage::Unsure;
        const TCoverage before = quietBeside(left, -1, (*guards)[0], module);
        const TCoverage after = quietBeside(right, +1, (*guards)[1], module);
        if (before == TCoverage::Part || after == TCoverage::Part) return TCoverage::Part;
        return before == TCoverage::Whole && after == TCoverage::Whole ? TCoverage::Whole : TCoverage::Unsure;
    }

    // Whole when, going from `at` in direction `step`, a light run of QUIET_MODULES follows the end
    // guard (`guard` modules away); Part when bars go on for BEYOND_MODULES more without one. The
    // module, measured from the narrowest elements, may be too small under perspective: the slack
    // keeps a real symbol whole.
    TCoverage quietBeside(float at, int step, float guard, float module) const {
        const int reach = static_cast<int>(std::ceil((guard + BEYOND_MODULES) * module)) + 2;
        const int quiet = static_cast<int>(std::ceil(QUIET_MODULES * module));
        int x = static_cast<int>(at);
        for (int walked = 0; walked <= reach; ++walked, x += step) {
            if (x < 0 || x >= FRow.size()) return TCoverage::Unsure; // the line ends at the symbol
            if (FRow.getBit(x)) continue;
            // A light run: long enough to be the quiet zone?
            int length = 0;
            for (int y = x; y >= 0 && y < FRow.size() && !FRow.getBit(y) && length < quiet; y += step) ++length;
            if (length >= quiet) return TCoverage::Whole;
            x += step * (length - 1);
            walked += length - 1;
        }
        return TCoverage::Part;
    }

    // How far the outer edge of each end guard lies from the point a reader reports for it, in
    // modules; empty for symbologies whose readers check their surroundings themselves.
    static std::optional<std::array<float, 2>> guardModules(Format format) {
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

    static constexpr float QUIET_MODULES = 5.0f;
    static constexpr float BEYOND_MODULES = 12.0f;
    static constexpr float MAX_ELEMENT_MODULES = 4.8f;

    const ScanOptions& FOptions;
    THints FHints;
    const TWorkPicture& FWork;
    mutable std::vector<int> FWidths; // scratch of wholeSymbol
    std::vector<std::unique_ptr<TOneDReader>> FReaders;
    std::vector<TUPCEANReader*> FUpcEan; // each reader as a UPC/EAN reader, or null
    std::vector<uint8_t> FGrey;
    TLocalScratch FLocal;
    TBitArray FLineRow;                      // the whole line
    std::vector<std::array<int, 2>> FBursts; // its stretches that may hold a symbol
    TBitArray FRow;                          // one of them, as the readers see it
    int FRowStart = 0;
    int FLineNumber = 0;
    std::vector<TLineSighting> FSightings;
};

// Numbers of the lines of each pass, far apart so that no two lines share one.
constexpr int LINES_PER_PASS = 1 << 20;
int firstLineOfAngle(int a) { return a * LINES_PER_PASS; }
constexpr int FIRST_FINE_LINE = ANGLES * LINES_PER_PASS;
constexpr int FIRST_CONFIRMING_LINE = (ANGLES + 1) * LINES_PER_PASS;

// The line stage: lines at every angle, their reads grouped into candidates, and the candidates that
// enough lines confirm. The angles may be read on several threads (scanAngle), as long as their
// sightings are handed to take() in the order of the angles: the result is then the same.
class TLineScanner {
public:
    TLineScanner(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline,
                 bool fullSize = false)
        : FOptions(options), FDeadline(deadline), FWork(workPicture(picture, fullSize)),
          FEmpty(TLineReader(FWork, FOptions, 0).empty()) {}

    // No format to read along lines, or no picture to read them in.
    bool empty() const { return FEmpty; }
    bool inverted() const { return FOptions.inverted.value_or(true); }

    std::vector<TLineSighting> scanAngle(int a) const {
        FDeadline.check();
        TLineReader reader(FWork, FOptions, firstLineOfAngle(a));
        reader.scanAngle(a, inverted());
        return reader.takeSightings();
    }

    void take(std::vector<TLineSighting> sightings) {
        for (TLineSighting& s : sightings) add(std::move(s.sighting), s.line);
    }

    std::vector<Symbol> run() {
        if (empty()) return {};
        for (int a = 0; a < ANGLES; ++a) {
            take(scanAngle(a));
            if (enough()) break;
        }
        return finishAll();
    }

    // After every angle: small pictures where nothing was seen are read again finer.
    std::vector<Symbol> finishAll() {
        if (empty()) return {};
        if (FCandidates.empty() && std::max(FWork.width, FWork.height) <= FINE_SIDE) {
            TLineReader reader(FWork, FOptions, FIRST_FINE_LINE);
            reader.scanFine(inverted());
            take(reader.takeSightings());
        }
        return finish();
    }

    // True when lines parallel to the read from `from` to `to`, a few pixels beside it, read the
    // same symbol at least once and nothing contradicts it.
    bool confirm(const Symbol& symbol) {
        if (symbol.points.size() < 2 || empty()) return false;
        const Point from = symbol.points[0], to = symbol.points[1];
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float length = std::hypot(dx, dy);
        if (!(length >= 1.0f) || !std::isfinite(length)) return false;
        const float cosA = dx / length, sinA = dy / length;
        const float offset = -sinA * from.x + cosA * from.y;
        const int angleDegrees = static_cast<int>(std::lround(std::atan2(sinA, cosA) * 180.0 / std::numbers::pi));
        TLineReader reader(FWork, FOptions, FIRST_CONFIRMING_LINE);
        for (int k = -3; k <= 3; ++k) {
            if (k == 0) continue; // the row that made the read
            if (const std::optional<TLine> line =
                    clipLine(cosA, sinA, offset + 2.0f * static_cast<float>(k), FWork.width, FWork.height))
                reader.scanLine(*line, (angleDegrees + 360) % 360, inverted());
        }
        take(reader.takeSightings());
        const std::vector<Symbol> seen = finish(1);
        return std::any_of(seen.begin(), seen.end(),
                           [&](const Symbol& s) { return s.format == symbol.format && s.text == symbol.text; });
    }

private:
    bool enough() const {
        if (FOptions.maxSymbols <= 0) return false;
        int count = 0;
        for (const TCandidate& c : FCandidates) count += c.confirmed(2) ? 1 : 0;
        return count >= FOptions.maxSymbols;
    }

    void add(TSighting sighting, int lineNumber) {
        const float length = std::hypot(sighting.to.x - sighting.from.x, sighting.to.y - sighting.from.y);
        for (TCandidate& c : FCandidates) {
            if (c.symbol.format != sighting.symbol.format || c.symbol.text != sighting.symbol.text) continue;
            if (!c.touches(sighting, std::max(4.0f, 0.25f * std::max(length, c.size())))) continue;
            if (c.lastLine != lineNumber && sighting.partial) {
                ++c.partialLines;
                c.lastLine = lineNumber;
                return;
            }
            if (c.lastLine != lineNumber) {
                ++c.lines;
                // The symbol's own angle is the one most lines read it at.
                const int count = ++c.linesAt[static_cast<size_t>(sighting.symbol.orientation / 15 % 24)];
                if (count > c.linesAt[static_cast<size_t>(c.symbol.orientation / 15 % 24)]) {
                    c.symbol.points = sighting.symbol.points;
                    c.symbol.orientation = sighting.symbol.orientation;
                }
            }
            c.lastLine = lineNumber;
            c.left = std::min({c.left, sighting.from.x, sighting.to.x});
            c.right = std::max({c.right, sighting.from.x, sighting.to.x});
            c.top = std::min({c.top, sighting.from.y, sighting.to.y});
            c.bottom = std::max({c.bottom, sighting.from.y, sighting.to.y});
            return;
        }
        TCandidate c;
        c.left = std::min(sighting.from.x, sighting.to.x);
        c.right = std::max(sighting.from.x, sighting.to.x);
        c.top = std::min(sighting.from.y, sighting.to.y);
        c.bottom = std::max(sighting.from.y, sighting.to.y);
        c.lines = sighting.partial ? 0 : 1;
        c.partialLines = sighting.partial ? 1 : 0;
        c.linesAt[static_cast<size_t>(sighting.symbol.orientation / 15 % 24)] = c.lines;
        c.lastLine = lineNumber;
        // A check character alone is met by chance now and then; only a long Code 128 or Code 93 read,
        // with its two check characters (Code 93) or its many characters, stands on one line.
        c.strong = (sighting.symbol.format == Format::Code128 || sighting.symbol.format == Format::Code93) &&
                   sighting.symbol.text.size() >= LONG_SYMBOL;
        c.symbol = std::move(sighting.symbol);
        FCandidates.push_back(std::move(c));
    }

    // Drops reads that another read at the same place contradicts, then keeps the confirmed ones.
    std::vector<Symbol> finish(int minLines = 2) {
        for (TCandidate& a : FCandidates) {
            for (const TCandidate& b : FCandidates) {
                if (&a == &b || !a.overlaps(b)) continue;
                // A shorter UPC/EAN or ITF read inside a longer one is a part of it.
                if (isUpcEan(a.symbol.format) && isUpcEan(b.symbol.format) && digitsOf(a.symbol) < digitsOf(b.symbol) &&
                    isLongUpcEan(b.symbol.format))
                    a.dropped = true;
                if (a.symbol.format == Format::Itf && b.symbol.format == Format::Itf &&
                    a.symbol.text.size() < b.symbol.text.size())
                    a.dropped = true;
                // Two texts of one kind at one place: the one more lines agree on, when clearly so.
                const bool sameKind = a.symbol.format == b.symbol.format ||
                                      (isLongUpcEan(a.symbol.format) && isLongUpcEan(b.symbol.format));
                if (sameKind && a.symbol.text != b.symbol.text && a.lines * 2 <= b.lines + 1) a.dropped = true;
            }
        }
        std::vector<Symbol> symbols;
        for (TCandidate& c : FCandidates)
            if (c.confirmed(minLines)) symbols.push_back(std::move(c.symbol));
        return symbols;
    }

    const ScanOptions& FOptions;
    const TDeadline& FDeadline;
    TWorkPicture FWork;
    bool FEmpty;
    std::vector<TCandidate> FCandidates;
};

// True when lines beside a one-dimensional read, at the picture's full size, read the same symbol.
bool confirmRowRead(const TGreyPicture& picture, const Symbol& symbol, const ScanOptions& options,
                    const TDeadline& deadline) {
    ScanOptions only = options;
    only.formats = {symbol.format};
    return TLineScanner(picture, only, deadline, true).confirm(symbol);
}

// The default scan's one-dimensional read: rows five pixels apart at the picture's full size,
// which reaches the narrowest bars of a large picture that the shrunk copy loses.
std::optional<Symbol> scanRows(const TGreyPicture& picture, const ScanOptions& options) {
    ScanOptions lineOptions = options;
    lineOptions.formats.clear();
    for (Format format : {Format::Code128, Format::Code93, Format::Code39, Format::Itf, Format::Ean13, Format::Ean8,
                          Format::UpcA, Format::UpcE})
        if (formatWanted(options, format)) lineOptions.formats.push_back(format);
    if (lineOptions.formats.empty()) return std::nullopt;
    TScanManager manager(TBarcodeFormat::NONE, std::make_unique<THints>(hintsFor(lineOptions)));
    try {
        if (auto result = manager.scan(picture.source))
            if (std::optional<Symbol> symbol = toSymbol(*result, options);
                symbol && chooseUpcEanFormat(*symbol, options))
                return symbol;
    } catch (const EBarcodeError&) {
        // A malformed candidate is skipped.
    }
    return std::nullopt;
}

// A row read stands when lines beside it agree; one that the line scan saw needs nothing more.
void addRowRead(std::vector<Symbol>& symbols, std::optional<Symbol> row, const TGreyPicture& picture,
                const ScanOptions& options, const TDeadline& deadline) {
    if (!row) return;
    const bool seen = std::any_of(symbols.begin(), symbols.end(),
                                  [&](const Symbol& s) { return s.format == row->format && s.text == row->text; });
    if (!seen && confirmRowRead(picture, *row, options, deadline)) symbols.push_back(std::move(*row));
}

class TLineStage final : public TScanStage {
public:
    TLineStage(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline)
        : FPicture(picture), FOptions(options), FDeadline(deadline), FScanner(picture, options, deadline),
          FAngles(ANGLES) {}

    // Every angle, and the default scan's rows.
    int parts() const override { return FScanner.empty() ? 1 : ANGLES + 1; }

    void run(int part) override {
        if (part == parts() - 1)
            FRow = scanRows(FPicture, FOptions);
        else
            FAngles.at(static_cast<size_t>(part)) = FScanner.scanAngle(part);
    }

    std::vector<Symbol> finish() override {
        for (std::vector<TLineSighting>& sightings : FAngles) FScanner.take(std::move(sightings));
        std::vector<Symbol> symbols = FScanner.finishAll();
        addRowRead(symbols, std::move(FRow), FPicture, FOptions, FDeadline);
        return symbols;
    }

private:
    const TGreyPicture& FPicture;
    const ScanOptions& FOptions;
    const TDeadline& FDeadline;
    TLineScanner FScanner;
    std::vector<std::vector<TLineSighting>> FAngles;
    std::optional<Symbol> FRow; // the default scan's row read
};

} // namespace

std::vector<Symbol> scanLines(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline) {
    std::vector<Symbol> symbols = TLineScanner(picture, options, deadline).run();
    addRowRead(symbols, scanRows(picture, options), picture, options, deadline);
    return symbols;
}

std::vector<Symbol> scanLinesAcross(const TGreyPicture& picture, const ScanOptions& options,
                                    const TDeadline& deadline) {
    TLineScanner scanner(picture, options, deadline);
    if (scanner.empty()) return {};
    scanner.take(scanner.scanAngle(0));
    return scanner.finishAll();
}

std::unique_ptr<TScanStage> lineStage(const TGreyPicture& picture, const ScanOptions& options,
                                      const TDeadline& deadline) {
    return std::make_unique<TLineStage>(picture, options, deadline);
}

} // namespace barcode
