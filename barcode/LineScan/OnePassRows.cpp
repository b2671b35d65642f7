// The one-pass scan's rows at the picture's full size, reaching bars too narrow for the line scan's
// shrunk copy; a row read is kept when lines beside it, also at full size, read the same symbol.

#include "barcode/LineScan/OnePassRows.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "barcode/Common/Exceptions.h"
#include "barcode/LineScan/LineReader.h"
#include "barcode/LineScan/LineScanner.h"
#include "barcode/OnePass/ScanManager.h"

namespace barcode::linescan {

namespace {

// True when lines beside a one-dimensional read, at the picture's full size, read the same symbol.
bool confirmRowRead(const TGreyPicture& picture, const Symbol& symbol, const ScanOptions& options,
                    const TDeadline& deadline) {
    ScanOptions only = options;
    only.formats = {symbol.format};
    return TLineScanner(picture, only, deadline, true).confirm(symbol);
}

// True when both ends of the one-dimensional read `inner` lie on the bars of the longer read
// `outer`: between its ends, and no further from its line than its bars reach at least (a share of
// its length, as the line scan's agreement allows).
bool liesOnBarsOf(const Symbol& inner, const Symbol& outer) {
    if (inner.points.size() != 2 || outer.points.size() != 2) return false;
    const Point from = outer.points[0], to = outer.points[1];
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const float innerLength = std::hypot(inner.points[1].x - inner.points[0].x, inner.points[1].y - inner.points[0].y);
    if (!(length > 1.0f) || !(innerLength < length)) return false;
    const float ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
    const float margin = 0.04f * length + 8.0f;
    return std::all_of(inner.points.begin(), inner.points.end(), [&](const Point& p) {
        const float along = (p.x - from.x) * ux + (p.y - from.y) * uy;
        const float across = -(p.x - from.x) * uy + (p.y - from.y) * ux;
        return along >= -margin && along <= length + margin && std::abs(across) <= margin;
    });
}

} // namespace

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

void addRowRead(std::vector<Symbol>& symbols, std::optional<Symbol> row, const TGreyPicture& picture,
                const ScanOptions& options, const TDeadline& deadline) {
    if (!row) return;
    const bool seen = std::any_of(symbols.begin(), symbols.end(),
                                  [&](const Symbol& s) { return s.format == row->format && s.text == row->text; });
    if (seen || !confirmRowRead(picture, *row, options, deadline)) return;
    // The line scan reads a shrunk copy, where the row read's narrow bars may give a shorter
    // symbol of another symbology by chance: a read lying on the row read's bars is a part of it.
    std::erase_if(symbols, [&](const Symbol& s) { return s.format != row->format && liesOnBarsOf(s, *row); });
    symbols.push_back(std::move(*row));
}

} // namespace barcode::linescan
