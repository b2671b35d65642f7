#include "barcode/QrCode/Internal/DataBlock.h"

#include "barcode/Common/Exceptions.h"

namespace barcode::qrcode {

std::vector<TDataBlock> TDataBlock::getDataBlocks(std::span<const uint8_t> rawCodewords, const TVersion& version,
                                                  const TErrorCorrectionLevel& ecLevel) {
    if (static_cast<int>(rawCodewords.size()) != version.totalCodewords()) throw EArgumentError("Invalid arguments");

    const TVersion::TECBlocks& ecBlocks = version.getECBlocksForLevel(ecLevel);
    const int ecPerBlock = ecBlocks.ecCodewordsPerBlock();
    std::vector<TDataBlock> result;
    result.reserve(static_cast<size_t>(ecBlocks.numBlocks()));
    for (const TVersion::TECB& run : ecBlocks.getECBlocks())
        for (int i = 0; i < run.count; ++i)
            result.emplace_back(run.dataCodewords,
                                std::vector<uint8_t>(static_cast<size_t>(run.dataCodewords + ecPerBlock)));
    if (result.empty()) throw EArgumentError("Invalid arguments");

    // Blocks of a second run are one codeword longer than those of the first; they start here.
    const size_t shorterTotal = result.front().codewords().size();
    size_t longerStart = 0;
    while (longerStart < result.size() && result[longerStart].codewords().size() == shorterTotal) ++longerStart;
    const size_t shorterData = shorterTotal - static_cast<size_t>(ecPerBlock);

    // The stream interleaves the blocks codeword by codeword: data codewords first, the extra data
    // codeword of the longer blocks next, then the EC codewords.
    size_t offset = 0;
    auto take = [&](TDataBlock& block, size_t position) {
        auto& codewords = block.codewords();
        if (offset < rawCodewords.size() && position < codewords.size()) codewords[position] = rawCodewords[offset];
        ++offset;
    };
    for (size_t i = 0; i < shorterData; ++i)
        for (TDataBlock& block : result) take(block, i);
    for (size_t j = longerStart; j < result.size(); ++j) take(result[j], shorterData);
    for (size_t i = shorterData; i < shorterTotal; ++i)
        for (size_t j = 0; j < result.size(); ++j) take(result[j], j < longerStart ? i : i + 1);
    return result;
}

} // namespace barcode::qrcode
