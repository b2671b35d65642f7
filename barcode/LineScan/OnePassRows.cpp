// The one-pass scan's rows at the picture's full size, reaching bars too narrow for the line scan's
// shrunk copy; a row read is kept when lines beside it, also at full size, read the same symbol.

#include "barcode/LineScan/OnePassRows.h"

#include <algorithm>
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
    if (!seen && confirmRowRead(picture, *row, options, deadline)) symbols.push_back(std::move(*row));
}

} // namespace barcode::linescan
