// One-dimensional symbols that the fast pass missed.

#include "barcode/BinaryBitmap.h"
#include "barcode/Exceptions.h"
#include "barcode/HybridBinarizer.h"
#include "barcode/MultiFormatReader.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

std::vector<Symbol> scanLines(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline) {
    ScanOptions lineOptions = options;
    lineOptions.formats.clear();
    for (Format format : {Format::Code128, Format::Code93, Format::Code39, Format::Itf, Format::Ean13, Format::Ean8,
                          Format::UpcA, Format::UpcE})
        if (formatWanted(options, format)) lineOptions.formats.push_back(format);
    std::vector<Symbol> symbols;
    if (lineOptions.formats.empty()) return symbols;
    THints hints = hintsFor(lineOptions);
    hints.put(TDecodeHintType::TRY_HARDER);
    const bool tryInverted = options.inverted.value_or(true);
    for (int pass = 0; pass < (tryInverted ? 2 : 1); ++pass) {
        deadline.check();
        TMultiFormatReader reader;
        reader.setHints(&hints);
        TBinaryBitmap image(std::make_unique<THybridBinarizer>(pass == 0 ? picture.source : picture.source->invert()));
        try {
            if (auto result = reader.decodeWithCurrentHints(image))
                if (std::optional<Symbol> symbol = toSymbol(*result, options)) symbols.push_back(std::move(*symbol));
        } catch (const EBarcodeError&) {
            // A malformed candidate is skipped.
        }
    }
    return symbols;
}

} // namespace barcode
