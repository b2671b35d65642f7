#pragma once
// The reader the line stage runs for each of the older linear symbologies: the row's runs (shared
// by all of them), the symbology's own read, and the read's ends along the row.

#include <memory>
#include <optional>
#include <string_view>

#include "barcode/Linear/LinearRuns.h"
#include "barcode/Model/BarcodeFormat.h"
#include "barcode/ReadBarcode.h"
#include "barcode/ReaderInterface/OneDReader.h"

namespace barcode {

class TLinearReader : public TOneDReader {
public:
    using TRead = std::optional<linear::TLinearRead> (*)(const linear::TRuns&);

    TLinearReader(TBarcodeFormat format, TRead read, std::shared_ptr<linear::TRunsCache> runs)
        : FFormat(format), FRead(read), FRuns(std::move(runs)) {}

    using IReader::decode;
    // The first symbol along the row, read left to right; its points are the outer edges of its
    // first and last bars.
    std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, const THints* hints) override;

    // Pharmacode and Channel Code symbols may have fewer bars and spaces than the line stage's
    // stretches need.
    bool readsShortSymbols() const {
        return FFormat == TBarcodeFormat::PHARMACODE || FFormat == TBarcodeFormat::CHANNEL_CODE;
    }

private:
    TBarcodeFormat FFormat;
    TRead FRead;
    std::shared_ptr<linear::TRunsCache> FRuns;
};

namespace linear {

// How many lines must read a symbol of these symbologies before it is reported: two when a check
// character vouches for it, more when nothing but its shape does (Pharmacode, Channel Code, and the
// symbologies whose check characters are optional when the last one does not check); 0 for other
// formats, which the line stage confirms by its own rules.
int linesToConfirm(Format format, std::string_view text);

} // namespace linear

} // namespace barcode
