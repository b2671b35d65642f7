/*
 * Holds the fixed data of the 40 QR symbol versions and finds a version by its number, by the
 * width of a symbol or by the version bits read from it. Each successful lookup goes through
 * getVersionForNumber, which indexes one shared table that is built on first use and not changed
 * afterwards, so callers receive references or pointers into it and must not free them. The lookup
 * by version bits compares its input with codes computed at compile time. From its table entry a
 * version also derives its total codeword count and the mask of modules that hold no data.
 */
#include "barcode/QrCode/Internal/Version.h"

#include <limits>

#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/FormatInformation.h"

namespace barcode::qrcode {

namespace {

// The 18-bit version information of a version: its number followed by the BCH(18,6) remainder
// (generator x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1).
constexpr int versionSequence(int version) {
    // Appends twelve zero bits to make room for the remainder. For version 7 this is 0x7000; bit
    // 14 is set, so 0x1F25 << 2 = 0x7C94 is XORed in and leaves 0x0C94. Bits 13 and 12 are then
    // clear, and the result is 0x7000 | 0x0C94 = 0x7C94.
    int value = version << 12;
    // Division without carries, from the top of the six-bit number down. The highest bit of 0x1F25
    // is bit 12, so each XOR clears the bit under test and otherwise changes only lower ones.
    // Going upwards could set bits again that were already cleared.
    for (int bit = 17; bit >= 12; --bit)
        if (value & (1 << bit)) value ^= 0x1F25 << (bit - 12);
    // The remainder is now below 0x1000, so it fills the low twelve bits without touching the
    // number above them.
    return (version << 12) | value;
}

// Covers versions 7 to 40 only, since smaller symbols carry no version information. The offset of
// 7 is repeated in decodeVersionInformation and has to change together with this one.
constexpr std::array<int, 34> makeVersionDecodeInfo() {
    std::array<int, 34> codes{};
    for (int k = 0; k < 34; ++k) codes[static_cast<size_t>(k)] = versionSequence(k + 7);
    return codes;
}

// Entry k belongs to version k + 7.
constexpr std::array<int, 34> VERSION_DECODE_INFO = makeVersionDecodeInfo();
// Pins both ends of the table at compile time, so a slip in the generator, the shifts or the
// offset of 7 stops the build.
static_assert(VERSION_DECODE_INFO[0] == 0x07C94);
static_assert(VERSION_DECODE_INFO[33] == 0x28C69);

using B = TVersion::TECBlocks;

// Entries must stay in ascending order without gaps, because getVersionForNumber takes version n
// from index n - 1. Within an entry the four levels split the same total differently: for version
// 1, 19 + 7, 16 + 10, 13 + 13 and 9 + 17 all give 26. The constructor relies on this, as it sums
// level L alone.
std::vector<TVersion> buildVersions() {
    std::vector<TVersion> v;
    v.reserve(40);
    // Each entry: number, alignment centres, then levels L, M, Q, H as
    // (EC codewords per block, runs of {block count, data codewords}).
    v.emplace_back(1, std::vector<int>{},
                   std::array<B, 4>{B(7, {{1, 19}}), B(10, {{1, 16}}), B(13, {{1, 13}}), B(17, {{1, 9}})});
    // Two centres give four coordinate pairs, but three of them fall on finder patterns, so
    // buildFunctionPattern draws a single alignment pattern, centred at (18, 18).
    v.emplace_back(2, std::vector<int>{6, 18},
                   std::array<B, 4>{B(10, {{1, 34}}), B(16, {{1, 28}}), B(22, {{1, 22}}), B(28, {{1, 16}})});
    v.emplace_back(3, std::vector<int>{6, 22},
                   std::array<B, 4>{B(15, {{1, 55}}), B(26, {{1, 44}}), B(18, {{2, 17}}), B(22, {{2, 13}})});
    v.emplace_back(4, std::vector<int>{6, 26},
                   std::array<B, 4>{B(20, {{1, 80}}), B(18, {{2, 32}}), B(26, {{2, 24}}), B(16, {{4, 9}})});
    // Two runs are needed where the data does not divide evenly among the blocks. Level Q here is
    // 2 * (15 + 18) + 2 * (16 + 18) = 134 codewords, the same as 108 + 26 at level L. The shorter
    // blocks come first.
    v.emplace_back(
        5, std::vector<int>{6, 30},
        std::array<B, 4>{B(26, {{1, 108}}), B(24, {{2, 43}}), B(18, {{2, 15}, {2, 16}}), B(22, {{2, 11}, {2, 12}})});
    v.emplace_back(6, std::vector<int>{6, 34},
                   std::array<B, 4>{B(18, {{2, 68}}), B(16, {{4, 27}}), B(24, {{4, 19}}), B(28, {{4, 15}})});
    // From here on the list gains one centre every seven versions. Its last centre lies seven
    // modules inside the far edge: 45 - 7 = 38.
    v.emplace_back(
        7, std::vector<int>{6, 22, 38},
        std::array<B, 4>{B(20, {{2, 78}}), B(18, {{4, 31}}), B(18, {{2, 14}, {4, 15}}), B(26, {{4, 13}, {1, 14}})});
    v.emplace_back(8, std::vector<int>{6, 24, 42},
                   std::array<B, 4>{B(24, {{2, 97}}), B(22, {{2, 38}, {2, 39}}), B(22, {{4, 18}, {2, 19}}),
                                    B(26, {{4, 14}, {2, 15}})});
    v.emplace_back(9, std::vector<int>{6, 26, 46},
                   std::array<B, 4>{B(30, {{2, 116}}), B(22, {{3, 36}, {2, 37}}), B(20, {{4, 16}, {4, 17}}),
                                    B(24, {{4, 12}, {4, 13}})});
    v.emplace_back(10, std::vector<int>{6, 28, 50},
                   std::array<B, 4>{B(18, {{2, 68}, {2, 69}}), B(26, {{4, 43}, {1, 44}}), B(24, {{6, 19}, {2, 20}}),
                                    B(28, {{6, 15}, {2, 16}})});
    v.emplace_back(11, std::vector<int>{6, 30, 54},
                   std::array<B, 4>{B(20, {{4, 81}}), B(30, {{1, 50}, {4, 51}}), B(28, {{4, 22}, {4, 23}}),
                                    B(24, {{3, 12}, {8, 13}})});
    v.emplace_back(12, std::vector<int>{6, 32, 58},
                   std::array<B, 4>{B(24, {{2, 92}, {2, 93}}), B(22, {{6, 36}, {2, 37}}), B(26, {{4, 20}, {6, 21}}),
                                    B(28, {{7, 14}, {4, 15}})});
    v.emplace_back(13, std::vector<int>{6, 34, 62},
                   std::array<B, 4>{B(26, {{4, 107}}), B(22, {{8, 37}, {1, 38}}), B(24, {{8, 20}, {4, 21}}),
                                    B(22, {{12, 11}, {4, 12}})});
    v.emplace_back(14, std::vector<int>{6, 26, 46, 66},
                   std::array<B, 4>{B(30, {{3, 115}, {1, 116}}), B(24, {{4, 40}, {5, 41}}), B(20, {{11, 16}, {5, 17}}),
                                    B(24, {{11, 12}, {5, 13}})});
    v.emplace_back(15, std::vector<int>{6, 26, 48, 70},
                   std::array<B, 4>{B(22, {{5, 87}, {1, 88}}), B(24, {{5, 41}, {5, 42}}), B(30, {{5, 24}, {7, 25}}),
                                    B(24, {{11, 12}, {7, 13}})});
    v.emplace_back(16, std::vector<int>{6, 26, 50, 74},
                   std::array<B, 4>{B(24, {{5, 98}, {1, 99}}), B(28, {{7, 45}, {3, 46}}), B(24, {{15, 19}, {2, 20}}),
                                    B(30, {{3, 15}, {13, 16}})});
    v.emplace_back(17, std::vector<int>{6, 30, 54, 78},
                   std::array<B, 4>{B(28, {{1, 107}, {5, 108}}), B(28, {{10, 46}, {1, 47}}), B(28, {{1, 22}, {15, 23}}),
                                    B(28, {{2, 14}, {17, 15}})});
    v.emplace_back(18, std::vector<int>{6, 30, 56, 82},
                   std::array<B, 4>{B(30, {{5, 120}, {1, 121}}), B(26, {{9, 43}, {4, 44}}), B(28, {{17, 22}, {1, 23}}),
                                    B(28, {{2, 14}, {19, 15}})});
    v.emplace_back(19, std::vector<int>{6, 30, 58, 86},
                   std::array<B, 4>{B(28, {{3, 113}, {4, 114}}), B(26, {{3, 44}, {11, 45}}), B(26, {{17, 21}, {4, 22}}),
                                    B(26, {{9, 13}, {16, 14}})});
    v.emplace_back(20, std::vector<int>{6, 34, 62, 90},
                   std::array<B, 4>{B(28, {{3, 107}, {5, 108}}), B(26, {{3, 41}, {13, 42}}), B(30, {{15, 24}, {5, 25}}),
                                    B(28, {{15, 15}, {10, 16}})});
    v.emplace_back(21, std::vector<int>{6, 28, 50, 72, 94},
                   std::array<B, 4>{B(28, {{4, 116}, {4, 117}}), B(26, {{17, 42}}), B(28, {{17, 22}, {6, 23}}),
                                    B(30, {{19, 16}, {6, 17}})});
    v.emplace_back(22, std::vector<int>{6, 26, 50, 74, 98},
                   std::array<B, 4>{B(28, {{2, 111}, {7, 112}}), B(28, {{17, 46}}), B(30, {{7, 24}, {16, 25}}),
                                    B(24, {{34, 13}})});
    v.emplace_back(23, std::vector<int>{6, 30, 54, 78, 102},
                   std::array<B, 4>{B(30, {{4, 121}, {5, 122}}), B(28, {{4, 47}, {14, 48}}),
                                    B(30, {{11, 24}, {14, 25}}), B(30, {{16, 15}, {14, 16}})});
    v.emplace_back(24, std::vector<int>{6, 28, 54, 80, 106},
                   std::array<B, 4>{B(30, {{6, 117}, {4, 118}}), B(28, {{6, 45}, {14, 46}}),
                                    B(30, {{11, 24}, {16, 25}}), B(30, {{30, 16}, {2, 17}})});
    v.emplace_back(25, std::vector<int>{6, 32, 58, 84, 110},
                   std::array<B, 4>{B(26, {{8, 106}, {4, 107}}), B(28, {{8, 47}, {13, 48}}), B(30, {{7, 24}, {22, 25}}),
                                    B(30, {{22, 15}, {13, 16}})});
    v.emplace_back(26, std::vector<int>{6, 30, 58, 86, 114},
                   std::array<B, 4>{B(28, {{10, 114}, {2, 115}}), B(28, {{19, 46}, {4, 47}}),
                                    B(28, {{28, 22}, {6, 23}}), B(30, {{33, 16}, {4, 17}})});
    v.emplace_back(27, std::vector<int>{6, 34, 62, 90, 118},
                   std::array<B, 4>{B(30, {{8, 122}, {4, 123}}), B(28, {{22, 45}, {3, 46}}), B(30, {{8, 23}, {26, 24}}),
                                    B(30, {{12, 15}, {28, 16}})});
    v.emplace_back(28, std::vector<int>{6, 26, 50, 74, 98, 122},
                   std::array<B, 4>{B(30, {{3, 117}, {10, 118}}), B(28, {{3, 45}, {23, 46}}),
                                    B(30, {{4, 24}, {31, 25}}), B(30, {{11, 15}, {31, 16}})});
    v.emplace_back(29, std::vector<int>{6, 30, 54, 78, 102, 126},
                   std::array<B, 4>{B(30, {{7, 116}, {7, 117}}), B(28, {{21, 45}, {7, 46}}), B(30, {{1, 23}, {37, 24}}),
                                    B(30, {{19, 15}, {26, 16}})});
    v.emplace_back(30, std::vector<int>{6, 26, 52, 78, 104, 130},
                   std::array<B, 4>{B(30, {{5, 115}, {10, 116}}), B(28, {{19, 47}, {10, 48}}),
                                    B(30, {{15, 24}, {25, 25}}), B(30, {{23, 15}, {25, 16}})});
    v.emplace_back(31, std::vector<int>{6, 30, 56, 82, 108, 134},
                   std::array<B, 4>{B(30, {{13, 115}, {3, 116}}), B(28, {{2, 46}, {29, 47}}),
                                    B(30, {{42, 24}, {1, 25}}), B(30, {{23, 15}, {28, 16}})});
    v.emplace_back(32, std::vector<int>{6, 34, 60, 86, 112, 138},
                   std::array<B, 4>{B(30, {{17, 115}}), B(28, {{10, 46}, {23, 47}}), B(30, {{10, 24}, {35, 25}}),
                                    B(30, {{19, 15}, {35, 16}})});
    v.emplace_back(33, std::vector<int>{6, 30, 58, 86, 114, 142},
                   std::array<B, 4>{B(30, {{17, 115}, {1, 116}}), B(28, {{14, 46}, {21, 47}}),
                                    B(30, {{29, 24}, {19, 25}}), B(30, {{11, 15}, {46, 16}})});
    v.emplace_back(34, std::vector<int>{6, 34, 62, 90, 118, 146},
                   std::array<B, 4>{B(30, {{13, 115}, {6, 116}}), B(28, {{14, 46}, {23, 47}}),
                                    B(30, {{44, 24}, {7, 25}}), B(30, {{59, 16}, {1, 17}})});
    v.emplace_back(35, std::vector<int>{6, 30, 54, 78, 102, 126, 150},
                   std::array<B, 4>{B(30, {{12, 121}, {7, 122}}), B(28, {{12, 47}, {26, 48}}),
                                    B(30, {{39, 24}, {14, 25}}), B(30, {{22, 15}, {41, 16}})});
    // The centres are listed rather than computed because the first gap can differ from the rest:
    // here it is 18 modules, and the later ones are 26.
    v.emplace_back(36, std::vector<int>{6, 24, 50, 76, 102, 128, 154},
                   std::array<B, 4>{B(30, {{6, 121}, {14, 122}}), B(28, {{6, 47}, {34, 48}}),
                                    B(30, {{46, 24}, {10, 25}}), B(30, {{2, 15}, {64, 16}})});
    v.emplace_back(37, std::vector<int>{6, 28, 54, 80, 106, 132, 158},
                   std::array<B, 4>{B(30, {{17, 122}, {4, 123}}), B(28, {{29, 46}, {14, 47}}),
                                    B(30, {{49, 24}, {10, 25}}), B(30, {{24, 15}, {46, 16}})});
    v.emplace_back(38, std::vector<int>{6, 32, 58, 84, 110, 136, 162},
                   std::array<B, 4>{B(30, {{4, 122}, {18, 123}}), B(28, {{13, 46}, {32, 47}}),
                                    B(30, {{48, 24}, {14, 25}}), B(30, {{42, 15}, {32, 16}})});
    v.emplace_back(39, std::vector<int>{6, 26, 54, 82, 110, 138, 166},
                   std::array<B, 4>{B(30, {{20, 117}, {4, 118}}), B(28, {{40, 47}, {7, 48}}),
                                    B(30, {{43, 24}, {22, 25}}), B(30, {{10, 15}, {67, 16}})});
    v.emplace_back(40, std::vector<int>{6, 30, 58, 86, 114, 142, 170},
                   std::array<B, 4>{B(30, {{19, 118}, {6, 119}}), B(28, {{18, 47}, {31, 48}}),
                                    B(30, {{34, 24}, {34, 25}}), B(30, {{20, 15}, {61, 16}})});
    return v;
}

// A function-local static is built once, on the first call, even when several threads arrive
// together. The vector is const and never resized, so the addresses handed out by the lookups stay
// valid while the table lives.
const std::vector<TVersion>& versions() {
    static const std::vector<TVersion> table = buildVersions();
    return table;
}

} // namespace

// Adds up the runs, since a run stands for several blocks: level Q of version 5 has 2 + 2 = 4
// blocks, which makes totalEcCodewords 18 * 4 = 72.
int TVersion::TECBlocks::numBlocks() const {
    int total = 0;
    for (const TECB& run : FEcBlocks) total += run.count;
    return total;
}

TVersion::TVersion(int versionNumber, std::vector<int> alignmentPatternCenters, std::array<TECBlocks, 4> ecBlocks)
    : FAlignmentPatternCenters(std::move(alignmentPatternCenters)), FEcBlocks(std::move(ecBlocks)), FTotalCodewords(0),
      FVersionNumber(versionNumber) {
    // Reads the member, not the parameter, which has already been moved from. Level L is enough
    // because every level of a version has the same total; version 7 gives 2 * (78 + 20) = 196.
    const TECBlocks& levelL = FEcBlocks[0];
    for (const TECB& run : levelL.getECBlocks())
        FTotalCodewords += run.count * (run.dataCodewords + levelL.ecCodewordsPerBlock());
}

const TVersion& TVersion::getVersionForNumber(int versionNumber) {
    // The check has to precede the cast below: a number of 0 would turn into a huge unsigned
    // index.
    if (versionNumber < 1 || versionNumber > 40) throw EArgumentError("version number needs to be between 1 and 40");
    return versions()[static_cast<size_t>(versionNumber - 1)];
}

// Inverts dimensionForVersion. A width of 45 gives (45 - 17) >> 2 = 7, and the accepted widths run
// from 21 to 177 in steps of 4. Bad widths yield nullptr rather than the exception of
// getVersionForNumber. A width of 17 passes the remainder test but gives version 0, which the
// range check rejects.
const TVersion* TVersion::getProvisionalVersionForDimension(int dimension) {
    if (dimension % 4 != 1) return nullptr;
    // dimension is 1 mod 4 and the range check follows, so the shift needs no sign care.
    const int versionNumber = (dimension - 17) >> 2;
    if (versionNumber < 1 || versionNumber > 40) return nullptr;
    return &getVersionForNumber(versionNumber);
}

// Searches for the nearest code. An exact match returns at once; otherwise the closest candidate
// is kept and judged after the loop. For example, 0x07C93 differs from 0x07C94 in its three lowest
// bits and still gives version 7.
const TVersion* TVersion::decodeVersionInformation(int versionBits) {
    int bestDifference = std::numeric_limits<int>::max();
    int bestVersion = 0;
    for (int k = 0; k < static_cast<int>(VERSION_DECODE_INFO.size()); ++k) {
        const int targetVersion = VERSION_DECODE_INFO[static_cast<size_t>(k)];
        if (targetVersion == versionBits) return &getVersionForNumber(k + 7);
        const int bitsDifference = TFormatInformation::numBitsDiffering(versionBits, targetVersion);
        // On equal distances the lower version stays, but such a tie cannot be accepted: two codes
        // at least eight bits apart cannot both lie within three bits of the same input.
        if (bitsDifference < bestDifference) {
            bestVersion = k + 7;
            bestDifference = bitsDifference;
        }
    }
    // Up to three wrong bits are tolerated; the codes are at least eight bits apart.
    if (bestDifference <= 3) return &getVersionForNumber(bestVersion);
    return nullptr;
}

// The ordinal is used directly as the index, so it must run from 0 to 3 in the order L, M, Q, H of
// the table. The reference points into this version.
const TVersion::TECBlocks& TVersion::getECBlocksForLevel(const TErrorCorrectionLevel& ecLevel) const {
    return FEcBlocks[static_cast<size_t>(ecLevel.ordinal())];
}

// Regions are given as left, top, width, height, and may overlap because setting a module twice
// changes nothing. For version 1 they cover 81 + 72 + 72 + 4 + 4 = 233 of 441 modules; the other
// 208 hold exactly its 26 codewords of eight bits.
TBitMatrix TVersion::buildFunctionPattern() const {
    const int dimension = dimensionForVersion();
    TBitMatrix bitMatrix(dimension);

    // Finder patterns with their separators and the format information beside them.
    bitMatrix.setRegion(0, 0, 9, 9);
    // These two regions are eight modules deep from the far edge, against nine at the origin,
    // where the format information lies beyond the separator on both sides.
    bitMatrix.setRegion(dimension - 8, 0, 8, 9);
    bitMatrix.setRegion(0, dimension - 8, 9, 8);

    // Alignment patterns, except where they would overlap a finder pattern.
    const int max = static_cast<int>(FAlignmentPatternCenters.size());
    // Pairs every centre with every other, as the list serves both rows and columns. Version 7 has
    // nine pairs, of which three are skipped and six drawn. Version 1 has an empty list, so
    // nothing is drawn.
    for (int x = 0; x < max; ++x) {
        const int i = FAlignmentPatternCenters[static_cast<size_t>(x)] - 2;
        for (int y = 0; y < max; ++y) {
            // Skips the top left, top right and bottom left corners. The bottom right corner has
            // no finder pattern and keeps its alignment pattern.
            if ((x == 0 && (y == 0 || y == max - 1)) || (x == max - 1 && y == 0)) continue;
            bitMatrix.setRegion(FAlignmentPatternCenters[static_cast<size_t>(y)] - 2, i, 5, 5);
        }
    }

    // Timing patterns.
    bitMatrix.setRegion(6, 9, 1, dimension - 17);
    bitMatrix.setRegion(9, 6, dimension - 17, 1);

    // The same limit as in the decode table, which starts at version 7. Marking these blocks in
    // smaller symbols would remove modules that carry data.
    if (FVersionNumber > 6) {
        // Version information, top right and bottom left.
        bitMatrix.setRegion(dimension - 11, 0, 3, 6);
        bitMatrix.setRegion(0, dimension - 11, 6, 3);
    }
    return bitMatrix;
}

} // namespace barcode::qrcode
