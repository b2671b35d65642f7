// The older linear symbologies' reads of one row, and the pharmacy codes of a Code 39 text. Input:
// the row as run lengths, one byte a run of value + 1 pixels, light first; every read is tried on
// it, and the bytes as a Code 39 text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "barcode/Common/BitArray.h"
#include "barcode/Linear/ChannelCode.h"
#include "barcode/Linear/Code11.h"
#include "barcode/Linear/LinearRuns.h"
#include "barcode/Linear/Msi.h"
#include "barcode/Linear/Pharmacode.h"
#include "barcode/Linear/PharmacyCode39.h"
#include "barcode/Linear/Telepen.h"
#include "barcode/Linear/TwoOfFive.h"

namespace {
// Rows wider than any picture the loaders accept add nothing.
constexpr int kMaxRowWidth = 65535;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace barcode::linear;
    int width = 0;
    for (size_t i = 0; i < size; ++i) width += data[i] + 1;
    if (width == 0 || width > kMaxRowWidth) return 0;
    barcode::TBitArray row(width);
    int x = 0;
    bool dark = false;
    for (size_t i = 0; i < size; ++i) {
        if (dark) row.setRange(x, x + data[i] + 1);
        x += data[i] + 1;
        dark = !dark;
    }
    TRuns runs;
    runs.read(row);
    const auto check = [&](const std::optional<TLinearRead>& read) {
        if (read && (read->first > read->last || read->last + 1 >= runs.offsets.size())) __builtin_trap();
    };
    check(readCode11(runs));
    check(readMsi(runs));
    check(readPharmacode(runs));
    check(readTelepen(runs));
    check(readChannelCode(runs));
    for (const TTwoOfFive v : {TTwoOfFive::Industrial, TTwoOfFive::Iata, TTwoOfFive::Matrix, TTwoOfFive::Datalogic})
        check(readTwoOfFive(runs, v));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)code32Text(text);
    (void)pznText(text);
    (void)code11CheckValid(text);
    (void)msiCheckValid(text);
    (void)mod10CheckValid(text);
    return 0;
}
