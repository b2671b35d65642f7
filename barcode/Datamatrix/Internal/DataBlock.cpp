#include "barcode/Datamatrix/Internal/DataBlock.h"

#include "barcode/Common/Exceptions.h"

namespace barcode::datamatrix {

std::vector<TDataBlock> TDataBlock::getDataBlocks(std::span<const uint8_t> rawCodewords, const TVersion& version) {
    const TVersion::TECBlocks& ecBlocks = version.ecBlocks();
    const int ecCodewords = ecBlocks.ecCodewords();
    size_t totalBlockCodewords = 0;
    std::vector<TDataBlock> result;
    for (const TVersion::TECB& group : ecBlocks.ecBlocks()) {
        for (int i = 0; i < group.count; ++i) {
            const int length = group.dataCodewords + ecCodewords;
            result.emplace_back(std::vector<uint8_t>(static_cast<size_t>(length)), group.dataCodewords);
            totalBlockCodewords += static_cast<size_t>(length);
        }
    }
    // Every read below stays inside the stream only when it has exactly the blocks' length.
    if (rawCodewords.size() != totalBlockCodewords) throw EArgumentError("Arguments error");

    const int numBlocks = static_cast<int>(result.size());
    const int longer = result[0].FNumDataCodewords;
    size_t rawOffset = 0;
    for (int i = 0; i < longer - 1; ++i) {
        for (TDataBlock& block : result) block.FCodewords[static_cast<size_t>(i)] = rawCodewords[rawOffset++];
    }
    // The 144 x 144 symbol has two shorter blocks that have no codeword at the last data position,
    // and its error-correction codewords are interleaved starting with those two blocks.
    const bool specialVersion = version.versionNumber() == 24;
    const int numLongerBlocks = specialVersion ? 8 : numBlocks;
    for (int k = 0; k < numLongerBlocks; ++k)
        result[static_cast<size_t>(k)].FCodewords[static_cast<size_t>(longer - 1)] = rawCodewords[rawOffset++];

    const int max = static_cast<int>(result[0].FCodewords.size());
    for (int i = longer; i < max; ++i) {
        for (int k = 0; k < numBlocks; ++k) {
            const int target = specialVersion ? (k + 8) % numBlocks : k;
            const int position = specialVersion && target > 7 ? i - 1 : i;
            result[static_cast<size_t>(target)].FCodewords[static_cast<size_t>(position)] = rawCodewords[rawOffset++];
        }
    }
    if (rawOffset != rawCodewords.size()) throw EArgumentError("Arguments error");
    return result;
}

} // namespace barcode::datamatrix
