/*
 * Turns a sampled module grid into decoded text, giving up with an empty result at the first stage
 * that does not hold. The grid's size picks the version, and the version then drives everything
 * after it: where the format bits lie, which modules carry data, how codewords split into blocks
 * and how wide the character counts are. Unmasked codewords are dealt back into their blocks,
 * corrected, joined as one data stream and passed to the QR Code bit-stream parser with a layout
 * built for the version. No state outlives a call.
 */
#include "barcode/Rmqr/RmqrDecoder.h"

#include <vector>

#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"
#include "barcode/QrCode/Internal/Mode.h"
#include "barcode/Rmqr/RmqrVersion.h"
#include "barcode/Model/StringUtils.h"

namespace barcode::rmqr {

namespace {

using qrcode::TBitStreamLayout;
using qrcode::TMode;

// The one data mask: modules where (row / 2 + column / 3) is even are inverted.
bool masked(int x, int y) { return ((y / 2) + (x / 3)) % 2 == 0; }

// Codeword bits run in two-module columns from the right edge, up then down, skipping fixed
// patterns; the rightmost column is timing and takes no part.
std::vector<uint8_t> readCodewords(const TBitMatrix& grid, const TRmqrVersion& version) {
    const TBitMatrix functions = functionPatternMask(version);
    std::vector<uint8_t> codewords;
    codewords.reserve(static_cast<size_t>(version.totalCodewords));
    uint32_t current = 0;
    int bitsRead = 0;
    bool upward = true;
    // For a width of 43 the pairs are columns 41 and 40, then 39 and 38, down to 1 and 0; column
    // 42 is never visited.
    for (int right = version.width - 2; right > 0; right -= 2) {
        for (int step = 0; step < version.height; ++step) {
            const int y = upward ? version.height - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                if (functions.getBit(x, y)) continue;
                // Comparing with the mask is an exclusive or, so it undoes the inversion; the
                // first bit read ends up as the codeword's highest.
                current = (current << 1) | ((grid.getBit(x, y) != masked(x, y)) ? 1u : 0u);
                if (++bitsRead == 8) {
                    // Surplus codewords are dropped, as are fewer than eight bits left at the end,
                    // so the caller's size check can fail only on too few.
                    if (static_cast<int>(codewords.size()) < version.totalCodewords)
                        codewords.push_back(static_cast<uint8_t>(current));
                    current = 0;
                    bitsRead = 0;
                }
            }
        }
        upward = !upward;
    }
    return codewords;
}

} // namespace

TBitStreamLayout rmqrLayout(const TRmqrVersion& version) {
    TBitStreamLayout layout;
    layout.modeIndicatorBits = 3;
    // The position is the 3-bit indicator's value, so the order matters: 1 is numeric, 3 is byte,
    // 7 is ECI.
    const std::array<const TMode*, 8> modes{&TMode::TERMINATOR,
                                            &TMode::NUMERIC,
                                            &TMode::ALPHANUMERIC,
                                            &TMode::BYTE,
                                            &TMode::KANJI,
                                            &TMode::FNC1_FIRST_POSITION,
                                            &TMode::FNC1_SECOND_POSITION,
                                            &TMode::ECI};
    for (size_t i = 0; i < modes.size(); ++i) layout.modes[i] = modes[i];
    layout.numericCountBits = version.countBits[0];
    layout.alphanumericCountBits = version.countBits[1];
    layout.byteCountBits = version.countBits[2];
    layout.kanjiCountBits = version.countBits[3];
    layout.terminatorBits = 3;
    return layout;
}

std::optional<TDecoderResult> decodeRmqrGrid(const TBitMatrix& grid, const THints* hints) {
    const int index = rmqrVersionIndex(grid.width(), grid.height());
    const TRmqrVersion* version = rmqrVersion(index);
    if (version == nullptr) return std::nullopt;

    uint32_t nearFinder = 0;
    uint32_t nearSubFinder = 0;
    for (int bit = 0; bit < 18; ++bit) {
        const TModule a = formatModuleNearFinder(bit);
        const TModule b = formatModuleNearSubFinder(bit, version->width, version->height);
        if (grid.getBit(a.x, a.y)) nearFinder |= 1u << bit;
        if (grid.getBit(b.x, b.y)) nearSubFinder |= 1u << bit;
    }
    const auto format = decodeFormat(nearFinder, nearSubFinder);
    // The version named by the format bits must agree with the one the size gave, which rejects
    // grids measured or sampled wrongly.
    if (!format || format->versionIndex != index) return std::nullopt;

    const std::vector<uint8_t> codewords = readCodewords(grid, *version);
    if (static_cast<int>(codewords.size()) != version->totalCodewords) return std::nullopt;

    // Undo the interleaving: data codewords block by block in turn (the longer blocks, last,
    // have one more), then the EC codewords likewise.
    const TRmqrBlocks& layout = version->blocks(format->highEc);
    const int numBlocks = layout.numBlocks;
    // With 45 data codewords in 2 blocks, shortData is 22 and longBlocks is 1, so block 0 holds 22
    // and block 1 holds 23.
    const int shortData = layout.numDataCodewords / numBlocks;
    const int longBlocks = layout.numDataCodewords % numBlocks;
    std::vector<std::vector<uint8_t>> blocks(static_cast<size_t>(numBlocks));
    auto dataIn = [&](int block) { return shortData + (block >= numBlocks - longBlocks ? 1 : 0); };
    size_t at = 0;
    // The bound is inclusive for the longer blocks' extra codeword; in that last round the shorter
    // blocks are passed over.
    for (int i = 0; i <= shortData; ++i)
        for (int b = 0; b < numBlocks; ++b)
            if (i < dataIn(b)) blocks[static_cast<size_t>(b)].push_back(codewords[at++]);
    for (int i = 0; i < layout.ecPerBlock; ++i)
        for (int b = 0; b < numBlocks; ++b) blocks[static_cast<size_t>(b)].push_back(codewords[at++]);

    const TReedSolomonDecoder rs(TGenericGF::gF256QrCode());
    std::vector<uint8_t> data;
    data.reserve(static_cast<size_t>(layout.numDataCodewords));
    for (int b = 0; b < numBlocks; ++b) {
        auto& block = blocks[static_cast<size_t>(b)];
        if (!rs.correctDataCodewords(block, dataIn(b))) return std::nullopt;
        // Only the corrected data part is kept, and block order restores the original stream.
        data.insert(data.end(), block.begin(), block.begin() + dataIn(b));
    }

    // Bytes without an ECI are ISO-8859-1 here, whatever they look like, and every ECI converts.
    THints byteHints = hints != nullptr ? *hints : THints();
    if (byteHints.text(TDecodeHintType::CHARACTER_SET) == nullptr)
        byteHints.put(TDecodeHintType::CHARACTER_SET, std::string(TStringUtils::PLATFORM_DEFAULT_ENCODING));
    byteHints.put(TDecodeHintType::DEFINED_CHARACTER_SETS);
    try {
        return qrcode::TDecodedBitStreamParser::decode(data, rmqrLayout(*version), format->highEc ? "H" : "M",
                                                       &byteHints);
    } catch (const EBarcodeError&) {
        return std::nullopt;
    }
}

} // namespace barcode::rmqr
