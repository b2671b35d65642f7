#include "barcode/Linear/LinearReader.h"

#include "barcode/Linear/Code11.h"
#include "barcode/Linear/Msi.h"
#include "barcode/Linear/TwoOfFive.h"

namespace barcode {

std::unique_ptr<TReadResult> TLinearReader::decodeRow(int rowNumber, const TBitArray& row, const THints*) {
    const linear::TRuns& runs = FRuns->runsOf(row);
    std::optional<linear::TLinearRead> read = FRead(runs);
    if (!read) return nullptr;
    const auto y = static_cast<float>(rowNumber);
    const auto left = static_cast<float>(runs.offsets[read->first]);
    const auto right = static_cast<float>(runs.offsets[read->last + 1]);
    return std::make_unique<TReadResult>(std::move(read->text), std::vector<uint8_t>{},
                                         std::vector<TResultPoint>{{left, y}, {right, y}}, FFormat);
}

namespace linear {

namespace {
// Lines a read must be seen on when no check character vouches for it, and when the symbology has
// none at all.
constexpr int UNCHECKED_LINES = 3;
constexpr int NO_CHECK_LINES = 4;
// Pharmacode, with no start or stop pattern either, the shape of bars of two widths alone.
constexpr int PHARMACODE_LINES = 6;
// A Pharmacode of wide bars alone (the values 2^(n+1) - 2) is an even grating, as are many patterns
// that are no symbol.
constexpr int PHARMACODE_EVEN_LINES = 10;

// True for a Pharmacode value whose bars are all wide.
bool pharmacodeAllWide(std::string_view text) {
    long value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    const long bars = value + 2;
    return value > 0 && (bars & (bars - 1)) == 0;
}
} // namespace

int linesToConfirm(Format format, std::string_view text) {
    switch (format) {
    case Format::Code11: return code11CheckValid(text) ? 2 : UNCHECKED_LINES;
    case Format::MsiPlessey: return msiCheckValid(text) ? 2 : UNCHECKED_LINES;
    case Format::Industrial2of5:
    case Format::Matrix2of5:
    case Format::Iata2of5:
    case Format::Datalogic2of5: return mod10CheckValid(text) ? 2 : UNCHECKED_LINES;
    case Format::Pharmacode: return pharmacodeAllWide(text) ? PHARMACODE_EVEN_LINES : PHARMACODE_LINES;
    case Format::ChannelCode: return NO_CHECK_LINES;
    case Format::Telepen:
    case Format::Code32:
    case Format::Pzn: return 2;
    default: return 0;
    }
}

} // namespace linear

} // namespace barcode
