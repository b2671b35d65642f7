#include "barcode/MicroQr/Decoder.h"

#include <bit>
#include <vector>

#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/StringUtils.h"
#include "barcode/QrCode/Internal/DataMask.h"
#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"
#include "barcode/QrCode/Internal/Mode.h"

namespace barcode::microqr {

namespace {

// The format bits are XORed with this so that no valid format reads as all light.
constexpr int FORMAT_MASK = 0x4445;
// Generator of the (15, 5) BCH code shared with QR's format information.
constexpr int FORMAT_GENERATOR = 0x537;

// Micro QR's four masks are QR's masks 1, 4, 6 and 7.
constexpr std::array<int, 4> QR_MASK_OF{1, 4, 6, 7};

bool isFunctionModule(int row, int column) { return row == 0 || column == 0 || (row <= 8 && column <= 8); }

// The data and error-correction modules in placement order: two-column strips from the right,
// going up and down in turn, the left module of a pair after the right one. Function modules
// are skipped; the grid is already unmasked.
std::vector<bool> readModules(const TBitMatrix& grid, int dimension) {
    std::vector<bool> modules;
    modules.reserve(static_cast<size_t>(dimension) * static_cast<size_t>(dimension));
    bool upward = true;
    for (int right = dimension - 1; right >= 1; right -= 2) {
        for (int k = 0; k < dimension; ++k) {
            const int row = upward ? dimension - 1 - k : k;
            for (int column = right; column >= right - 1; --column)
                if (!isFunctionModule(row, column)) modules.push_back(grid.getBit(column, row));
        }
        upward = !upward;
    }
    return modules;
}

std::optional<TDecoderResult> decodeOriented(const TBitMatrix& grid, const THints* hints) {
    const int dimension = grid.width();
    const std::optional<TFormat> format = decodeFormat(readFormatBits(grid));
    if (!format) return std::nullopt;
    const TSymbolInfo& symbol = SYMBOLS[static_cast<size_t>(format->symbolNumber)];
    if (symbol.dimension() != dimension) return std::nullopt;

    TBitMatrix unmasked = grid;
    qrcode::TDataMask::forReference(QR_MASK_OF[static_cast<size_t>(format->mask)]).unmaskBitMatrix(unmasked, dimension);
    const std::vector<bool> modules = readModules(unmasked, dimension);
    const int dataCodewords = symbol.dataCodewords();
    if (static_cast<int>(modules.size()) != symbol.dataBits + 8 * symbol.ecCodewords) return std::nullopt;

    // The last data codeword of M1 and M3 has 4 bits; it takes the high half of its byte.
    std::vector<int> codewords;
    size_t at = 0;
    const int lastWidth = symbol.dataBits % 8 == 0 ? 8 : symbol.dataBits % 8;
    for (int i = 0; i < dataCodewords + symbol.ecCodewords; ++i) {
        const int width = i == dataCodewords - 1 ? lastWidth : 8;
        int value = 0;
        for (int b = 0; b < width; ++b) value = (value << 1) | (modules[at++] ? 1 : 0);
        codewords.push_back(value << (8 - width));
    }

    const std::vector<int> received = codewords;
    if (!TReedSolomonDecoder(TGenericGF::gF256QrCode()).decode(codewords, symbol.ecCodewords)) return std::nullopt;
    int corrections = 0;
    for (size_t i = 0; i < codewords.size(); ++i) corrections += codewords[i] != received[i] ? 1 : 0;
    if (corrections > symbol.maxCorrections) return std::nullopt;
    // A corrected short codeword must still have nothing in its unused half.
    if (lastWidth < 8 && (codewords[static_cast<size_t>(dataCodewords - 1)] & 0x0F) != 0) return std::nullopt;

    std::vector<uint8_t> data(static_cast<size_t>(dataCodewords));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(codewords[i]);
    // Bytes are ISO-8859-1, whatever they look like (Micro QR has no ECI).
    THints byteHints = hints != nullptr ? *hints : THints();
    if (byteHints.text(TDecodeHintType::CHARACTER_SET) == nullptr)
        byteHints.put(TDecodeHintType::CHARACTER_SET, std::string(TStringUtils::PLATFORM_DEFAULT_ENCODING));
    byteHints.put(TDecodeHintType::DEFINED_CHARACTER_SETS);
    std::optional<TDecoderResult> result = qrcode::TDecodedBitStreamParser::decode(
        data, qrcode::TBitStreamLayout::microQr(symbol.version), symbol.ecLevel, &byteHints, symbol.dataBits);
    if (!result || result->Text.empty()) return std::nullopt;
    return result;
}

TBitMatrix transposed(const TBitMatrix& grid) {
    TBitMatrix out(grid.height(), grid.width());
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            if (grid.getBit(x, y)) out.setBit(y, x, true);
    return out;
}

} // namespace

int encodeFormat(int symbolNumber, int mask) {
    const int data = ((symbolNumber & 7) << 2) | (mask & 3);
    int remainder = data << 10;
    for (int bit = 14; bit >= 10; --bit)
        if ((remainder >> bit) & 1) remainder ^= FORMAT_GENERATOR << (bit - 10);
    return ((data << 10) | remainder) ^ FORMAT_MASK;
}

std::optional<TFormat> decodeFormat(int maskedBits, int maxErrors) {
    std::optional<TFormat> best;
    bool tie = false;
    for (int symbolNumber = 0; symbolNumber < 8; ++symbolNumber)
        for (int mask = 0; mask < 4; ++mask) {
            const int errors =
                std::popcount(static_cast<unsigned>((encodeFormat(symbolNumber, mask) ^ maskedBits) & 0x7FFF));
            if (best && errors == best->errors) tie = true;
            if (!best || errors < best->errors) {
                best = TFormat{symbolNumber, mask, errors};
                tie = false;
            }
        }
    if (!best || tie || best->errors > maxErrors) return std::nullopt;
    return best;
}

int readFormatBits(const TBitMatrix& grid) {
    int bits = 0;
    for (int column = 1; column <= 8; ++column) bits = (bits << 1) | (grid.getBit(column, 8) ? 1 : 0);
    for (int row = 7; row >= 1; --row) bits = (bits << 1) | (grid.getBit(8, row) ? 1 : 0);
    return bits;
}

bool maskApplies(int mask, int i, int j) {
    return qrcode::TDataMask::forReference(QR_MASK_OF[static_cast<size_t>(mask & 3)]).appliesAt(i, j);
}

std::optional<TDecoderResult> decodeGrid(const TBitMatrix& grid, const THints* hints) {
    const int dimension = grid.width();
    if (dimension != grid.height() || dimension < 11 || dimension > 17 || dimension % 2 == 0) return std::nullopt;
    const auto attempt = [hints](const TBitMatrix& oriented) -> std::optional<TDecoderResult> {
        try {
            return decodeOriented(oriented, hints);
        } catch (const EBarcodeError&) {
            return std::nullopt; // a malformed stream
        }
    };
    if (auto result = attempt(grid)) return result;
    return attempt(transposed(grid));
}

} // namespace barcode::microqr
