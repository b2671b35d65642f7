// Reads a composite component above its linear component. The linear read gives a frame: the
// reading direction along the symbol and "up" across it. Lines along the frame, one pixel apart,
// are sampled from the grey picture and thresholded against their own moving mean; stacked, they
// make a straightened picture of the band above the linear component, where the component's rows
// run along the picture's rows whatever the symbol's angle. Where the linear component's bars end
// is found by following them upwards; a thin strip above must show a row address pattern (CC-A,
// CC-B) or a PDF417 start or stop pattern (CC-C) before the whole band is sampled and read.
#include "barcode/Composite/CompositeReader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Composite/CompositeSizes.h"
#include "barcode/Pdf417/MicroPdf417Patches.h"
#include "barcode/Pdf417/MicroPdf417Scanner.h"
#include "barcode/Pdf417/MicroPdf417Sizes.h"
#include "barcode/Pdf417/Pdf417Decoder.h"
#include "barcode/Pdf417/Pdf417Locator.h"

namespace barcode::composite {

namespace {

using pdf417::TMicroSize;
using pdf417::micro::SIDE;
using pdf417::micro::THitBox;
using pdf417::micro::TScanner;
using pdf417::micro::TVote;

constexpr int MIN_LENGTH = 30;          // pixels: shorter reads are too small to carry a component
constexpr int MAX_LENGTH = 4000;        // pixels
constexpr double MIN_MODULE = 0.9;      // pixels
constexpr double MAX_MODULE = 8.0;      // as the row pattern scan reads them
constexpr double SIDE_MARGIN = 0.35;    // of the linear length, on each side of it
constexpr double BAND_HEIGHT = 1.6;     // the band above the linear component, in its lengths
constexpr int STRIP_MODULES = 16;       // the strip that must show the first rows
constexpr size_t MAX_SIZE_TRIES = 8;    // sizes tried per component
constexpr long MAX_SAMPLES = 6'000'000; // pixels sampled for one linear component

// The frame of a linear read: origin at its start, `d` along it, `u` up across it.
struct TFrame {
    double ox, oy, dx, dy, ux, uy;
    Point at(double a, double up) const {
        return {static_cast<float>(ox + a * dx + up * ux), static_cast<float>(oy + a * dy + up * uy)};
    }
};

double greyAt(const TGreyView& picture, double x, double y) {
    // Bilinear; outside the picture is white.
    if (!(x >= 0 && y >= 0 && x <= picture.width - 1 && y <= picture.height - 1)) return 255;
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, picture.width - 1), y1 = std::min(y0 + 1, picture.height - 1);
    const double fx = x - x0, fy = y - y0;
    const auto p = [&](int px, int py) {
        return static_cast<double>(
            picture.pixels[static_cast<size_t>(py) * static_cast<size_t>(picture.width) + static_cast<size_t>(px)]);
    };
    return (p(x0, y0) * (1 - fx) + p(x1, y0) * fx) * (1 - fy) + (p(x0, y1) * (1 - fx) + p(x1, y1) * fx) * fy;
}

// The grey levels along the frame at height `up`, from `a0` on, `count` samples a pixel apart.
void sampleLine(const TGreyView& picture, const TFrame& frame, double a0, double up, int count,
                std::vector<double>& out) {
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Pixel centres lie at half-pixel coordinates.
        const Point p = frame.at(a0 + i, up);
        out[static_cast<size_t>(i)] = greyAt(picture, p.x - 0.5, p.y - 0.5);
    }
}

// Dark samples of a line: darker than the mean around them by a share of the line's contrast.
// Empty when the line is flat.
std::vector<uint8_t> threshold(const std::vector<double>& grey, int window) {
    const size_t n = grey.size();
    if (n == 0) return {};
    const auto [lo, hi] = std::minmax_element(grey.begin(), grey.end());
    const double contrast = *hi - *lo;
    if (contrast < 24) return std::vector<uint8_t>(n, 0);
    std::vector<double> sum(n + 1, 0);
    for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + grey[i];
    std::vector<uint8_t> dark(n, 0);
    const size_t half = static_cast<size_t>(std::max(window / 2, 2));
    for (size_t i = 0; i < n; ++i) {
        const size_t from = i >= half ? i - half : 0, to = std::min(n, i + half + 1);
        const double mean = (sum[to] - sum[from]) / static_cast<double>(to - from);
        dark[i] = grey[i] < mean - 0.04 * contrast && grey[i] < *lo + 0.8 * contrast ? 1 : 0;
    }
    return dark;
}

// The share of samples two thresholded lines agree on.
double agreement(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.empty() || a.size() != b.size()) return 0;
    size_t same = 0, darkA = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        same += a[i] == b[i] ? 1 : 0;
        darkA += a[i];
    }
    if (darkA * 8 < a.size()) return 0; // not bars
    return static_cast<double>(same) / static_cast<double>(a.size());
}

// How far the linear component's bars go from the read line in `direction` (+1 up, -1 down):
// lines a step apart that agree with the one before.
double barsExtent(const TGreyView& picture, const TFrame& frame, double length, int direction, double module,
                  double limit, long& samples, double from = 0) {
    // Two samples a module are enough to tell bars apart.
    const double spacing = std::max(1.0, module / 2);
    const int count = static_cast<int>(length / spacing);
    const int window = static_cast<int>(std::clamp(8 * module, 8.0, 80.0) / spacing);
    const TFrame coarse{frame.ox, frame.oy, frame.dx * spacing, frame.dy * spacing, frame.ux, frame.uy};
    std::vector<double> grey;
    sampleLine(picture, coarse, 0, direction * from, count, grey);
    std::vector<uint8_t> reference = threshold(grey, window);
    const double step = std::max(1.0, module / 2);
    double reached = from;
    int misses = 0;
    bool anchored = false; // the reference was taken again after a first line between rows
    for (int k = 1; from + k * step <= limit; ++k) {
        const double up = from + k * step;
        sampleLine(picture, coarse, 0, direction * up, count, grey);
        samples += count;
        std::vector<uint8_t> line = threshold(grey, window);
        if (agreement(reference, line) >= 0.75) {
            reached = up;
            misses = 0;
            anchored = true;
        } else if (!anchored) {
            reference = std::move(line);
            anchored = true;
        } else if (++misses > 1) {
            break;
        }
    }
    return reached;
}

// The band above the linear component, straightened: row y of the matrix is the line at height
// top - y / scale, column x the point a0 + x / scale along it. Small modules are sampled twice a
// pixel, which the PDF417 locator needs.
struct TBand {
    TBitMatrix bits;
    double a0 = 0;
    double top = 0;
    double scale = 1;
};

std::optional<TBand> sampleBand(const TGreyView& picture, const TFrame& frame, double a0, int width, double bottom,
                                int height, double module, long& samples, double scale = 1) {
    const int columns = static_cast<int>(width * scale), rows = static_cast<int>(height * scale);
    if (columns < 20 || rows < 4) return std::nullopt;
    TBand band{TBitMatrix(columns, rows), a0, bottom + height, scale};
    const int window = static_cast<int>(std::clamp(10 * module, 10.0, 100.0) * scale);
    const TFrame fine{frame.ox, frame.oy, frame.dx / scale, frame.dy / scale, frame.ux, frame.uy};
    std::vector<double> grey;
    for (int y = 0; y < rows; ++y) {
        sampleLine(picture, fine, a0 * scale, band.top - y / scale, columns, grey);
        const std::vector<uint8_t> dark = threshold(grey, window);
        for (int x = 0; x < columns; ++x)
            if (dark[static_cast<size_t>(x)] != 0) band.bits.setBit(x, y, true);
    }
    samples += static_cast<long>(columns) * rows;
    return band;
}

// Where a vote falls in a component of `size` whose rows have the slots `layout`.
struct TPlaced {
    int row;
    int column;
    const TVote* vote;
};

std::optional<TPlaced> place(const TVote& v, const TMicroSize& size, std::string_view layout) {
    char anchor = 'C';
    int start = size.centreStart;
    if (v.kind == SIDE) {
        anchor = v.offset > 0 ? 'L' : 'R';
        start = v.offset > 0 ? size.leftStart : size.rightStart;
    }
    if (start < 0) return std::nullopt;
    const size_t anchorSlot = layout.find(anchor);
    if (anchorSlot == std::string_view::npos) return std::nullopt;
    const int row = (v.rap - start + 52) % 52;
    if (row >= size.rows || (size.cluster + row) % 3 != v.cluster) return std::nullopt;
    const int slot = static_cast<int>(anchorSlot) + v.offset;
    if (slot < 0 || slot >= static_cast<int>(layout.size())) return std::nullopt;
    const int step = v.offset > 0 ? 1 : -1;
    for (int s = static_cast<int>(anchorSlot) + step; s != slot + step; s += step)
        if (layout[static_cast<size_t>(s)] != 'D') return std::nullopt;
    int column = 0;
    for (int s = 0; s < slot; ++s)
        if (layout[static_cast<size_t>(s)] == 'D') ++column;
    return TPlaced{row, column, &v};
}

// The extent of the agreeing votes in the band: least and greatest column, least row.
struct TExtent {
    double left = 1e300, right = -1e300, top = 1e300;
    void add(pdf417::micro::TPoint p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
    }
};

struct TFound {
    std::string elementString;
    TComponentKind kind;
    TExtent extent;
};

// The component the votes agree on, among the CC-A sizes and the MicroPDF417 sizes of a CC-B.
std::optional<TFound> decodeVotes(const std::vector<TVote>& votes) {
    struct TCandidate {
        const TMicroSize* size;
        bool ccA;
        int erasures;
        int score;
        std::vector<int> codewords;
        std::vector<int> erased;
        std::vector<TPlaced> placed;
    };
    std::vector<TCandidate> candidates;
    const auto consider = [&](const TMicroSize& size, bool ccA) {
        if (size.columns < 2) return;
        const std::string_view layout = rowLayout(size.columns, ccA);
        const int cells = size.rows * size.columns;
        TCandidate c{&size, ccA, 0, 0, std::vector<int>(static_cast<size_t>(cells), 0), {}, {}};
        for (const TVote& v : votes)
            if (auto p = place(v, size, layout)) c.placed.push_back(*p);
        if (c.placed.empty()) return;
        std::vector<std::pair<int, int>> cellVotes; // (cell, codeword)
        for (const TPlaced& p : c.placed) cellVotes.emplace_back(p.row * size.columns + p.column, p.vote->codeword);
        std::sort(cellVotes.begin(), cellVotes.end());
        std::vector<int> best(static_cast<size_t>(cells), 0);
        for (size_t i = 0; i < cellVotes.size();) {
            size_t j = i;
            while (j < cellVotes.size() && cellVotes[j] == cellVotes[i]) ++j;
            const size_t cell = static_cast<size_t>(cellVotes[i].first);
            if (static_cast<int>(j - i) > best[cell]) {
                best[cell] = static_cast<int>(j - i);
                c.codewords[cell] = cellVotes[i].second;
            }
            i = j;
        }
        for (int i = 0; i < cells; ++i)
            if (best[static_cast<size_t>(i)] == 0) c.erased.push_back(i);
        c.erasures = static_cast<int>(c.erased.size());
        if (c.erasures > size.ecCodewords - 2) return;
        c.score = static_cast<int>(c.placed.size());
        candidates.push_back(std::move(c));
    };
    for (const TMicroSize& size : ccaSizes()) consider(size, true);
    for (const TMicroSize& size : pdf417::microSizes()) consider(size, false);
    std::sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
        return a.erasures != b.erasures ? a.erasures < b.erasures : a.score > b.score;
    });
    for (size_t i = 0; i < candidates.size() && i < MAX_SIZE_TRIES; ++i) {
        TCandidate& c = candidates[i];
        std::vector<int> codewords = c.codewords;
        if (!pdf417::correctErrors(codewords, c.erased, c.size->ecCodewords)) continue;
        const std::vector<int> data(codewords.begin(), codewords.end() - c.size->ecCodewords);
        const TComponentKind kind = c.ccA ? TComponentKind::CcA : TComponentKind::CcB;
        std::optional<std::string> text = decodeComponent(kind, data);
        if (!text) continue;
        TFound found{std::move(*text), kind, {}};
        for (const TPlaced& p : c.placed) {
            if (p.vote->codeword != codewords[static_cast<size_t>(p.row) * static_cast<size_t>(c.size->columns) +
                                              static_cast<size_t>(p.column)])
                continue;
            found.extent.add(p.vote->start);
            found.extent.add(p.vote->end);
        }
        return found;
    }
    return std::nullopt;
}

// A CC-C in the band: a PDF417 symbol whose data starts with the linkage codeword.
std::optional<TFound> readCcC(const TBitMatrix& bits) {
    std::optional<TFound> found;
    pdf417::locatePdf417(bits, [&](const pdf417::TPdf417Matrix& matrix) {
        if (found) return false;
        std::vector<int> codewords = matrix.codewords;
        const int ec = 2 << matrix.ecLevel;
        if (static_cast<int>(codewords.size()) <= ec + 2 || !pdf417::correctErrors(codewords, matrix.erasures, ec))
            return false;
        const int dataCount = static_cast<int>(codewords.size()) - ec;
        if (codewords[0] != dataCount) return false;
        const std::vector<int> data(codewords.begin(), codewords.begin() + dataCount);
        std::optional<std::string> text = decodeComponent(TComponentKind::CcC, data);
        if (!text) return false;
        found = TFound{std::move(*text), TComponentKind::CcC, {}};
        for (const TResultPoint& p : matrix.corners) found->extent.add({p.x(), p.y()});
        return true;
    });
    return found;
}

// Whether any line of the strip shows a PDF417 start or stop pattern (bar first: 8 1 1 1 1 1 1 3
// or 7 1 1 3 1 1 1 2 1 modules), read either way.
bool showsPdf417Edge(const TBitMatrix& bits) {
    static constexpr int START[8] = {8, 1, 1, 1, 1, 1, 1, 3};
    static constexpr int STOP[9] = {7, 1, 1, 3, 1, 1, 1, 2, 1};
    std::vector<int> runs; // runs[0] is light, dark runs are at odd indices
    const auto matches = [&runs](size_t first, std::span<const int> pattern, bool reversed) {
        if (first + pattern.size() > runs.size()) return false;
        int modules = 0;
        double total = 0;
        for (size_t k = 0; k < pattern.size(); ++k) {
            modules += pattern[k];
            total += runs[first + k];
        }
        const double module = total / modules;
        if (module < MIN_MODULE || module > MAX_MODULE) return false;
        for (size_t k = 0; k < pattern.size(); ++k) {
            const int want = pattern[reversed ? pattern.size() - 1 - k : k];
            if (std::abs(runs[first + k] - want * module) > 0.5 * module + 0.5) return false;
        }
        return true;
    };
    for (int y = 0; y < bits.height(); y += 2) {
        runs.clear();
        bool colour = false;
        int length = 0;
        for (int x = 0; x < bits.width(); ++x) {
            const bool b = bits.getBit(x, y);
            if (b == colour) {
                ++length;
            } else {
                runs.push_back(length);
                colour = b;
                length = 1;
            }
        }
        runs.push_back(length);
        for (size_t i = 1; i < runs.size(); ++i) {
            const bool dark = i % 2 == 1;
            // A start pattern read backwards begins with its last space.
            if ((dark && matches(i, START, false)) || (!dark && matches(i, START, true))) return true;
            if (dark && (matches(i, STOP, false) || matches(i, STOP, true))) return true;
        }
    }
    return false;
}

} // namespace

std::optional<TComponentRead> readComponent(const TGreyView& picture, const TLinearRead& linear) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return std::nullopt;
    const double vx = linear.to.x - linear.from.x, vy = linear.to.y - linear.from.y;
    double length = std::hypot(vx, vy);
    if (!std::isfinite(length) || length < MIN_LENGTH || length > MAX_LENGTH) return std::nullopt;
    if (!std::isfinite(linear.from.x) || !std::isfinite(linear.from.y)) return std::nullopt;
    TFrame frame{linear.from.x, linear.from.y, vx / length, vy / length, vy / length, -vx / length};
    long samples = 0;

    // The module, from the edges along the read: a linear symbol has about 1.7 modules an element.
    std::vector<double> grey;
    sampleLine(picture, frame, 0.0, 0.0, static_cast<int>(length), grey);
    const std::vector<uint8_t> read = threshold(grey, static_cast<int>(std::clamp(length / 12, 8.0, 80.0)));
    int edges = 0;
    for (size_t i = 1; i < read.size(); ++i) edges += read[i] != read[i - 1] ? 1 : 0;
    if (edges < 10) return std::nullopt;
    const double module = length / (1.7 * edges);
    if (module < MIN_MODULE * 0.8 || module > MAX_MODULE) return std::nullopt;

    // A line may have read the bars at a slant: the frame turns to the bars' own direction, about
    // the read's middle.
    {
        const int around = static_cast<int>(std::clamp(12 * module, 8.0, length / 2));
        // The band's bottom and height, in this order (not swapped).
        // NOLINTBEGIN(bugprone-swapped-arguments)
        std::optional<TBand> bars =
            sampleBand(picture, frame, 0.5, static_cast<int>(length), static_cast<double>(-around), 2 * around, module,
                       samples, std::clamp(2 / module, 0.25, 1.0));
        // NOLINTEND(bugprone-swapped-arguments)
        if (!bars) return std::nullopt;
        const double turn =
            pdf417::micro::orientation(bars->bits, 0, 0, bars->bits.width() - 1, bars->bits.height() - 1).degrees;
        if (std::abs(turn) > 1.0 && std::abs(turn) < 25.0) {
            const double c = std::cos(turn * 3.14159265358979323846 / 180),
                         s = std::sin(turn * 3.14159265358979323846 / 180);
            // Down in the straightened picture is -u.
            const double dx = c * frame.dx - s * frame.ux, dy = c * frame.dy - s * frame.uy;
            const double mx = frame.ox + frame.dx * length / 2, my = frame.oy + frame.dy * length / 2;
            length *= c;
            frame = {mx - dx * length / 2, my - dy * length / 2, dx, dy, dy, -dx};
        }
    }

    // The linear component's rows: the read may lie on any row of a stacked symbol, so a few
    // rows further up are tried where `linear.rows` allows.
    const double a0 = std::floor(-SIDE_MARGIN * length) + 0.5;
    const int width = static_cast<int>(length * (1 + 2 * SIDE_MARGIN));
    // The first rows of a component lie within a few modules of the bars' top (a separator of up
    // to three modules between).
    const int strip = static_cast<int>(STRIP_MODULES * module) + 4;
    double top = 0;
    bool rows = false;
    std::vector<TVote> votes;
    for (int row = 0; row <= linear.rowsAbove; ++row) {
        if (row > 0) top += 3 * module; // over the separator
        if (top > length) return std::nullopt;
        top = barsExtent(picture, frame, length, +1, module, length, samples, top);
        std::optional<TBand> first = sampleBand(picture, frame, a0, width, top, strip, module, samples);
        if (!first) return std::nullopt;
        TScanner stripScanner(first->bits);
        THitBox hits;
        votes.clear();
        stripScanner.scan(0, 0, first->bits.width() - 1, first->bits.height() - 1, 0, 1.0, votes, &hits);
        rows = hits.distinct > 0;
        if (rows || (linear.ccC && showsPdf417Edge(first->bits))) break;
        if (row == linear.rowsAbove) return std::nullopt;
    }

    // The whole band.
    const int height =
        static_cast<int>(std::min(BAND_HEIGHT * length, static_cast<double>(MAX_SAMPLES) / (4.0 * width)));
    const double scale = module < 2.5 ? 2 : 1;
    std::optional<TBand> band = sampleBand(picture, frame, a0, width, top, height, module, samples, scale);
    if (!band) return std::nullopt;
    std::optional<TFound> found;
    if (rows) {
        TScanner scanner(band->bits);
        votes.clear();
        const double spacing = std::clamp(module * scale * 0.5, 1.0, 2.0);
        for (const double degrees : {0.0, -1.0, 1.0, -2.0, 2.0}) {
            scanner.scan(0, 0, band->bits.width() - 1, band->bits.height() - 1, degrees, spacing, votes);
            if (degrees == 0.0 || degrees == 1.0 || degrees == 2.0)
                if ((found = decodeVotes(votes))) break;
        }
    }
    if (!found && linear.ccC) found = readCcC(band->bits);
    if (!found) return std::nullopt;

    // The whole symbol: the component's top, the linear component's bottom, the wider of the two.
    const double bottom = barsExtent(picture, frame, length, -1, module, length, samples);
    const double left = std::min(0.0, band->a0 + found->extent.left / band->scale);
    const double right = std::max(length, band->a0 + found->extent.right / band->scale);
    const double upper = band->top - std::max(0.0, found->extent.top / band->scale);
    TComponentRead result;
    result.elementString = std::move(found->elementString);
    result.kind = found->kind;
    result.corners = {frame.at(left, upper), frame.at(right, upper), frame.at(right, -bottom), frame.at(left, -bottom)};
    return result;
}

} // namespace barcode::composite
