// The readers' runs along lines: the lines of one angle (every second one first on large
// pictures), rows and columns every half pixel, or one given line; each line binarized two ways,
// cut into stretches that may hold a symbol, and read forwards, backwards and inverted.

#include "barcode/LineScan/LineReader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "barcode/Common/Exceptions.h"
#include "barcode/Linear/LinearReader.h"
#include "barcode/Linear/Pharmacode.h"
#include "barcode/LineScan/QuietZones.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/Code39Reader.h"
#include "barcode/OneD/Code93Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/ITFReader.h"
#include "barcode/OneD/UPCEReader.h"
#include "barcode/Registry/Readers.h"
#include "barcode/Thorough/Stages.h"

namespace barcode::linescan {

namespace {

// Lines three pixels apart, finer than the fast pass's five rows: any symbol tall enough to read is
// crossed by several lines at its own angle.
constexpr float LINE_STEP = 3.0f;
// Light samples given past the picture's edge: a quiet zone of twelve modules of twelve samples.
constexpr int EDGE_PAD = 144;

} // namespace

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

TLineReader::TLineReader(const TWorkPicture& work, const ScanOptions& options, int firstLine)
    : FOptions(options), FHints(hintsFor(options)), FWork(work), FLineNumber(firstLine) {
    const auto want = [&](Format f) { return formatWanted(options, f); };
    if (want(Format::Code128)) FReaders.push_back(std::make_unique<TCode128Reader>());
    if (want(Format::Code93)) FReaders.push_back(std::make_unique<TCode93Reader>());
    // Code 32 and PZN are Code 39 symbols: the Code 39 reader reads them, toSymbol tells them apart.
    if (want(Format::Code39) || want(Format::Code32) || want(Format::Pzn))
        FReaders.push_back(std::make_unique<TCode39Reader>(options.code39CheckDigit, options.code39Extended));
    if (want(Format::Itf)) FReaders.push_back(std::make_unique<TITFReader>());
    if (want(Format::Ean13) || want(Format::UpcA)) FReaders.push_back(std::make_unique<TEAN13Reader>());
    if (want(Format::Ean8)) FReaders.push_back(std::make_unique<TEAN8Reader>());
    if (want(Format::UpcE)) FReaders.push_back(std::make_unique<TUPCEReader>());
    for (std::unique_ptr<TOneDReader>& reader : lineReaders(options)) FReaders.push_back(std::move(reader));
    // The readers see every format they are asked for; the choice between them is made here.
    FHints.remove(TDecodeHintType::POSSIBLE_FORMATS);
    for (const auto& reader : FReaders) {
        FUpcEan.push_back(dynamic_cast<TUPCEANReader*>(reader.get()));
        const auto* linear = dynamic_cast<const TLinearReader*>(reader.get());
        FShort.push_back(linear && linear->readsShortSymbols() ? 1 : 0);
        FHasShortReaders = FHasShortReaders || FShort.back() != 0;
    }
}

void TLineReader::scanAngle(int a, bool inverted) {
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

void TLineReader::scanFine(bool inverted) {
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

void TLineReader::scanLine(const TLine& line, int angleDegrees, bool inverted, std::optional<int> number) {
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

bool TLineReader::decodeBursts(const TLine& line, int angleDegrees, bool inverted) {
    findBursts(FLineRow, FBursts, FHasShortReaders ? &FShortBursts : nullptr);
    bool found = false;
    // The short stretches go to the readers of short symbols alone.
    FShortOnly = false;
    for (const std::vector<std::array<int, 2>>* bursts : {&FBursts, &FShortBursts}) {
        if (bursts == &FShortBursts) {
            if (!FHasShortReaders) break;
            FShortOnly = true;
        }
        for (const auto& [start, end] : *bursts) {
            // A line ends at the picture's edge: a symbol exported without a margin has its quiet zone
            // there, given to the readers as light samples past the edge. Only a row or a column meets
            // the edge along the bars of such a symbol; a slanting line leaves through the bars' ends.
            const bool alongAxis = std::abs(line.dx) < 1e-4f || std::abs(line.dy) < 1e-4f;
            FPadBefore = alongAxis && start == 0 ? EDGE_PAD : 0;
            FPadAfter = alongAxis && end == FLineRow.size() ? EDGE_PAD : 0;
            copyRange(FLineRow, start, end, FRow, FPadBefore, FPadAfter);
            FRowStart = start - FPadBefore;
            found = decodeBothWays(line, angleDegrees, inverted) || found;
        }
    }
    return found;
}

bool TLineReader::decodeBothWays(const TLine& line, int angleDegrees, bool inverted) {
    bool found = false;
    for (int pass = 0; pass < (inverted ? 2 : 1) && !found; ++pass) {
        // Inverted, the samples past the picture's edge turn dark: only a symbol printed dark on
        // light has its quiet zone there.
        if (pass == 1) invertRow(FRow);
        for (int way = 0; way < 2; ++way) {
            if (way == 1) FRow.reverse();
            found = decodeRow(line, angleDegrees, way == 1) || found;
        }
        FRow.reverse(); // back to the line's own direction
    }
    return found;
}

bool TLineReader::itfBesideEdgeStands(const Symbol& symbol, float left, float right, bool reversed) const {
    // The samples past the picture's edge, in the row as the readers saw it.
    const int padLeft = reversed ? FPadAfter : FPadBefore, padRight = reversed ? FPadBefore : FPadAfter;
    // The read's ends lie inside the start (4 modules) and stop (5 modules) patterns; a digit is
    // 9 modules wide.
    const float module = (right - left) / static_cast<float>(9 * symbol.text.size());
    const float roomLeft = left - 4.0f * module - static_cast<float>(padLeft);
    const float roomRight = static_cast<float>(FRow.size() - padRight) - right - 5.0f * module;
    // Light between the guard and the edge is a real quiet zone; a part of a longer ITF cut by the
    // edge has none, and reads as a whole one.
    const bool atLeft = padLeft > 0 && roomLeft < 2.0f * module;
    const bool atRight = padRight > 0 && roomRight < 2.0f * module;
    if (!atLeft && !atRight) return true;
    // At the edge, the other side shows a quiet zone of its own (the coverage checks it), or the
    // picture is the symbol itself, cut at its outer bars as an encoder exports it; either way the
    // length must be one the options (or the usual lengths) allow.
    const std::vector<int>& lengths = FOptions.itfLengths;
    const int length = static_cast<int>(symbol.text.size());
    const bool allowed = lengths.empty() ? std::ranges::find(TITFReader::DEFAULT_ITF_LENGTHS, length) !=
                                               TITFReader::DEFAULT_ITF_LENGTHS.end()
                                         : std::ranges::find(lengths, length) != lengths.end();
    return allowed;
}

bool TLineReader::decodeRow(const TLine& line, int angleDegrees, bool reversed) {
    bool found = false;
    // The UPC/EAN readers all start at the row's first start guard: it is looked for once.
    std::optional<std::optional<TGuardRange>> startGuard;
    for (size_t r = 0; r < FReaders.size(); ++r) {
        if (FShortOnly && FShort[r] == 0) continue;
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
        const std::vector<TResultPoint>& ends = result->resultPoints();
        const float x0 = ends[0].x(), x1 = ends[1].x();
        // An add-on's points follow the symbol's: its right end is the read's.
        const std::optional<float> addonEnd =
            !symbol->addon.empty() && ends.size() >= 4 ? std::optional<float>(ends.back().x()) : std::nullopt;
        if (!wideQuietZones(FRow, symbol->format, x0, x1)) continue;
        const TCoverage coverage = wholeSymbol(FRow, symbol->format, x0, x1, FWidths, addonEnd);
        if (coverage == TCoverage::Unsure) continue;
        if (symbol->format == Format::Itf && !itfBesideEdgeStands(*symbol, x0, addonEnd.value_or(x1), reversed))
            continue;
        // One or two Code 39 characters without a check are met by chance in regular patterns.
        if (symbol->format == Format::Code39 && symbol->text.size() < static_cast<size_t>(FOptions.minLength)) continue;
        const auto toPicture = [&](float x) {
            const float along =
                static_cast<float>(FRowStart) + (reversed ? static_cast<float>(FRow.size() - 1) - x : x);
            const float f = static_cast<float>(FWork.factor);
            const float centre = (f - 1) / 2;
            return Point{(line.x0 + along * line.dx) * f + centre, (line.y0 + along * line.dy) * f + centre};
        };
        const Point from = toPicture(x0), to = toPicture(addonEnd.value_or(x1));
        symbol->points = {from, to};
        symbol->orientation = (angleDegrees + (reversed ? 180 : 0)) % 360;
        // Pharmacode reads another value from the other side: only the read from its left counts.
        if (symbol->format == Format::Pharmacode && !linear::pharmacodeReadForwards(symbol->orientation)) continue;
        FSightings.push_back({{std::move(*symbol), from, to, coverage == TCoverage::Part}, FLineNumber});
        found = coverage == TCoverage::Whole || found;
    }
    return found;
}

} // namespace barcode::linescan
