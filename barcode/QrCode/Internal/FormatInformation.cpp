#include "barcode/QrCode/Internal/FormatInformation.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

namespace barcode::qrcode {

namespace {

constexpr int FORMAT_INFO_MASK_QR = 0x5412;

// The 15-bit format sequence of 5 data bits: the data followed by its BCH(15,5) remainder
// (generator x^10 + x^8 + x^5 + x^4 + x^2 + x + 1), XOR-ed with the format mask.
constexpr int maskedFormatSequence(int data) {
    int value = data << 10;
    for (int bit = 14; bit >= 10; --bit)
        if (value & (1 << bit)) value ^= 0x537 << (bit - 10);
    return ((data << 10) | value) ^ FORMAT_INFO_MASK_QR;
}

struct TFormatEntry {
    int maskedSequence;
    int data;
};

constexpr std::array<TFormatEntry, 32> makeFormatTable() {
    std::array<TFormatEntry, 32> table{};
    for (int data = 0; data < 32; ++data) table[static_cast<size_t>(data)] = {maskedFormatSequence(data), data};
    return table;
}

constexpr std::array<TFormatEntry, 32> FORMAT_INFO_DECODE_LOOKUP = makeFormatTable();
static_assert(FORMAT_INFO_DECODE_LOOKUP[0].maskedSequence == 0x5412);
static_assert(FORMAT_INFO_DECODE_LOOKUP[31].maskedSequence == 0x2BED);

// Set bits of each 4-bit value.
} // namespace

TFormatInformation::TFormatInformation(int formatInfo)
    : FErrorCorrectionLevel(&TErrorCorrectionLevel::forBits((formatInfo >> 3) & 3)),
      FDataMask(static_cast<uint8_t>(formatInfo & 7)) {}

int TFormatInformation::numBitsDiffering(int a, int b) {
    return std::popcount(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b));
}

std::optional<TFormatInformation> TFormatInformation::decodeFormatInformation(int maskedFormatInfo1,
                                                                              int maskedFormatInfo2) {
    if (auto info = bestFormatMatch(maskedFormatInfo1, maskedFormatInfo2)) return info;
    // Some encoders write the format information without the mask.
    return bestFormatMatch(maskedFormatInfo1 ^ FORMAT_INFO_MASK_QR, maskedFormatInfo2 ^ FORMAT_INFO_MASK_QR);
}

std::optional<TFormatInformation> TFormatInformation::bestFormatMatch(int maskedFormatInfo1, int maskedFormatInfo2) {
    int bestDifference = std::numeric_limits<int>::max();
    int bestFormatInfo = 0;
    for (const TFormatEntry& entry : FORMAT_INFO_DECODE_LOOKUP) {
        if (entry.maskedSequence == maskedFormatInfo1 || entry.maskedSequence == maskedFormatInfo2)
            return TFormatInformation(entry.data);
        int difference = numBitsDiffering(maskedFormatInfo1, entry.maskedSequence);
        if (difference < bestDifference) {
            bestFormatInfo = entry.data;
            bestDifference = difference;
        }
        if (maskedFormatInfo1 != maskedFormatInfo2) {
            difference = numBitsDiffering(maskedFormatInfo2, entry.maskedSequence);
            if (difference < bestDifference) {
                bestFormatInfo = entry.data;
                bestDifference = difference;
            }
        }
    }
    // Up to three wrong bits are tolerated; the codes are at least seven bits apart.
    if (bestDifference <= 3) return TFormatInformation(bestFormatInfo);
    return std::nullopt;
}

} // namespace barcode::qrcode
