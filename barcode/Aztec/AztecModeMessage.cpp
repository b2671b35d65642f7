// The Aztec mode message: where its bits lie around the centre, and its correction into layers and
// data codewords, or into a rune's value.

#include <exception>

#include "barcode/Aztec/AztecDecoder.h"
#include "barcode/Aztec/AztecLocator.h"
#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"

namespace barcode::aztec {

namespace {

// Codeword width grows with the layer count, so the capacity check in correctMode must use the
// width that belongs to the decoded layers.
int codewordBits(int layers) {
    if (layers <= 2) return 6;
    if (layers <= 8) return 8;
    if (layers <= 22) return 10;
    return 12;
}

// Packs the bits into four-bit words, most significant bit first, corrects them over GF(16), then
// splits the data words into fields. A wrong bit count or a failed correction gives an empty
// result.
std::optional<TModeMessage> correctMode(const std::vector<bool>& bits, bool compact, bool rune) {
    const size_t words = compact ? 7 : 10;
    if (bits.size() != words * 4) return std::nullopt;
    std::vector<int> received(words);
    for (size_t i = 0; i < words; ++i) {
        int w = 0;
        for (size_t b = 0; b < 4; ++b) w = w << 1 | (bits[i * 4 + b] ? 1 : 0);
        // The rune inversion has to come off before correction, because the check words only agree
        // with the plain words: a received 1110 becomes 0100.
        received[i] = rune ? w ^ 0xA : w;
    }
    // The decoder corrects in place, so a copy is needed to count the changed words.
    const std::vector<int> before = received;
    const TReedSolomonDecoder decoder(TGenericGF::gF16());
    try {
        // Five check words of seven leave 8 data bits, six of ten leave 16.
        if (!decoder.decode(received, compact ? 5 : 6)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    TModeMessage mode;
    for (size_t i = 0; i < words; ++i)
        if (received[i] != before[i]) ++mode.corrections;
    if (rune) {
        mode.rune = received[0] << 4 | received[1];
        return mode;
    }
    int countField = 0;
    if (compact) {
        // Two bits of layers, then six of count: words 0100 and 1010 give 2 layers and a count
        // field of 10.
        mode.layers = (received[0] >> 2) + 1;
        countField = (received[0] & 3) << 4 | received[1];
    } else {
        // Five bits of layers, then eleven of count: 0x1805 gives 3 + 1 = 4 layers and a count
        // field of 5.
        const int value = received[0] << 12 | received[1] << 8 | received[2] << 4 | received[3];
        mode.layers = (value >> 11) + 1;
        countField = value & 0x7FF;
    }
    const TDataCount count = dataCountOf(compact, mode.layers, countField);
    mode.dataCodewords = count.dataCodewords;
    mode.readerInit = count.readerInit;
    // One compact layer holds (88 + 16) * 1 = 104 bits, or 17 whole six-bit codewords, so a
    // message claiming 18 is refused.
    const int layerBits = ((compact ? 88 : 112) + 16 * mode.layers) * mode.layers;
    if (mode.dataCodewords > layerBits / codewordBits(mode.layers)) return std::nullopt;
    return mode;
}

} // namespace

// Walks the ring clockwise from the top left, leaving out the corners: 4 * 7 = 28 places for
// compact, 4 * (11 - 1) = 40 for full-range.
std::vector<std::array<int, 2>> modeMessagePositions(bool compact) {
    std::vector<std::array<int, 2>> out;
    const int r = compact ? 5 : 7;
    const int reach = compact ? 3 : 5;
    const auto along = [&](int t) { return !compact && t == 0; }; // the reference line crosses the ring
    for (int t = -reach; t <= reach; ++t)
        if (!along(t)) out.push_back({t, -r});
    for (int t = -reach; t <= reach; ++t)
        if (!along(t)) out.push_back({r, t});
    for (int t = reach; t >= -reach; --t)
        if (!along(t)) out.push_back({t, r});
    for (int t = reach; t >= -reach; --t)
        if (!along(t)) out.push_back({-r, t});
    return out;
}

std::optional<TModeMessage> decodeModeMessage(const std::vector<bool>& bits, bool compact) {
    return correctMode(bits, compact, false);
}

std::optional<TModeMessage> decodeRuneMessage(const std::vector<bool>& bits) { return correctMode(bits, true, true); }

} // namespace barcode::aztec
