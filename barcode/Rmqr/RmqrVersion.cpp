/*
 * Holds the table of symbol sizes and tells which modules are fixed and which size and EC level
 * the format bits name. A version's index is its place in the table and also the low five bits of
 * its format word, so the order of the rows must not change. The mask marks its format modules
 * through the same two functions that say where each format bit lies, so both follow one layout.
 */
#include "barcode/Rmqr/RmqrVersion.h"

#include <bit>

namespace barcode::rmqr {

namespace {

// Rows run by height, then by width. Data codewords plus blocks times EC codewords per block must
// give the total at both levels: 7x139 has 44 + 1 * 24 = 68 for M and 24 + 2 * 22 = 68 for H.
constexpr std::array<TRmqrVersion, RMQR_VERSION_COUNT> VERSIONS{{
    {7, 43, 13, {1, 6, 7}, {1, 3, 10}, {4, 3, 3, 2}},        {7, 59, 21, {1, 12, 9}, {1, 7, 14}, {5, 5, 4, 3}},
    {7, 77, 32, {1, 20, 12}, {1, 10, 22}, {6, 5, 5, 4}},     {7, 99, 44, {1, 28, 16}, {1, 14, 30}, {7, 6, 5, 5}},
    {7, 139, 68, {1, 44, 24}, {2, 24, 22}, {7, 6, 6, 5}},    {9, 43, 21, {1, 12, 9}, {1, 7, 14}, {5, 5, 4, 3}},
    {9, 59, 33, {1, 21, 12}, {1, 11, 22}, {6, 5, 5, 4}},     {9, 77, 49, {1, 31, 18}, {2, 17, 16}, {7, 6, 5, 5}},
    {9, 99, 66, {1, 42, 24}, {2, 22, 22}, {7, 6, 6, 5}},     {9, 139, 99, {2, 63, 18}, {3, 33, 22}, {8, 7, 6, 6}},
    {11, 27, 15, {1, 7, 8}, {1, 5, 10}, {4, 4, 3, 2}},       {11, 43, 31, {1, 19, 12}, {1, 11, 20}, {6, 5, 5, 4}},
    {11, 59, 47, {1, 31, 16}, {2, 15, 16}, {7, 6, 5, 5}},    {11, 77, 67, {1, 43, 24}, {2, 23, 22}, {7, 6, 6, 5}},
    {11, 99, 89, {2, 57, 16}, {2, 29, 30}, {8, 7, 6, 6}},    {11, 139, 132, {2, 84, 24}, {3, 42, 30}, {8, 7, 7, 6}},
    {13, 27, 21, {1, 12, 9}, {1, 7, 14}, {5, 5, 4, 3}},      {13, 43, 41, {1, 27, 14}, {1, 13, 28}, {6, 6, 5, 5}},
    {13, 59, 60, {1, 38, 22}, {2, 20, 20}, {7, 6, 6, 5}},    {13, 77, 85, {2, 53, 16}, {2, 29, 28}, {7, 7, 6, 6}},
    {13, 99, 113, {2, 73, 20}, {3, 35, 26}, {8, 7, 7, 6}},   {13, 139, 166, {3, 106, 20}, {4, 54, 28}, {8, 8, 7, 7}},
    {15, 43, 51, {1, 33, 18}, {2, 15, 18}, {7, 6, 6, 5}},    {15, 59, 74, {1, 48, 26}, {2, 26, 24}, {7, 7, 6, 5}},
    {15, 77, 103, {2, 67, 18}, {3, 31, 24}, {8, 7, 7, 6}},   {15, 99, 136, {2, 88, 24}, {4, 48, 22}, {8, 7, 7, 6}},
    {15, 139, 199, {3, 127, 24}, {5, 69, 26}, {9, 8, 7, 7}}, {17, 43, 61, {1, 39, 22}, {2, 21, 20}, {7, 6, 6, 5}},
    {17, 59, 88, {2, 56, 16}, {2, 28, 30}, {8, 7, 6, 6}},    {17, 77, 122, {2, 78, 22}, {3, 38, 28}, {8, 7, 7, 6}},
    {17, 99, 160, {3, 100, 20}, {4, 56, 26}, {8, 8, 7, 6}},  {17, 139, 232, {4, 152, 20}, {6, 76, 26}, {9, 8, 8, 7}},
}};

// Centre columns of alignment patterns three modules wide. The spans handed out point into these
// arrays, which live as long as the program.
constexpr std::array<int, 1> ALIGN_43{21};
constexpr std::array<int, 2> ALIGN_59{19, 39};
constexpr std::array<int, 2> ALIGN_77{25, 51};
constexpr std::array<int, 3> ALIGN_99{23, 49, 75};
constexpr std::array<int, 4> ALIGN_139{27, 55, 83, 111};

// The two copies are masked differently so that neither is ever all light or all dark.
constexpr uint32_t MASK_NEAR_FINDER = 0x1FAB2;
constexpr uint32_t MASK_NEAR_SUB_FINDER = 0x20A7B;
// BCH(18, 6) generator x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1.
constexpr uint32_t FORMAT_GENERATOR = 0x1F25;
constexpr int MAX_FORMAT_ERRORS = 3;

} // namespace

const TRmqrVersion* rmqrVersion(int index) {
    if (index < 0 || index >= RMQR_VERSION_COUNT) return nullptr;
    return &VERSIONS[static_cast<size_t>(index)];
}

// Width comes first here, though the table holds height first. 43 x 7 gives 0, while 27 x 7 is not
// a size and gives -1.
int rmqrVersionIndex(int width, int height) {
    for (size_t i = 0; i < VERSIONS.size(); ++i)
        if (VERSIONS[i].width == width && VERSIONS[i].height == height) return static_cast<int>(i);
    return -1;
}

std::span<const int> alignmentColumns(int width) {
    switch (width) {
    case 43: return ALIGN_43;
    case 59: return ALIGN_59;
    case 77: return ALIGN_77;
    case 99: return ALIGN_99;
    case 139: return ALIGN_139;
    default: return {};
    }
}

// Regions may overlap, since bits are only set. What stays clear must match the codeword count: of
// the 301 modules of a 7x43 symbol 197 are marked, and the 104 left are its 13 codewords of 8
// bits.
TBitMatrix functionPatternMask(const TRmqrVersion& version) {
    const int w = version.width;
    const int h = version.height;
    TBitMatrix mask(w, h);
    // Timing along all four edges, the finder with its separator, the corner patterns.
    mask.setRegion(0, 0, w, 1);
    mask.setRegion(0, h - 1, w, 1);
    mask.setRegion(0, 0, 1, h);
    mask.setRegion(w - 1, 0, 1, h);
    mask.setRegion(0, 0, 8, std::min(8, h));
    mask.setRegion(w - 5, h - 5, 5, 5);
    // The corner patterns: three dark modules on the outer row, two more on the next one.
    mask.setRegion(w - 2, 1, 2, 1);
    mask.setRegion(0, h - 2, 2, 1);
    for (const int column : alignmentColumns(w)) {
        mask.setRegion(column - 1, 0, 3, 3);
        mask.setRegion(column - 1, h - 3, 3, 3);
        mask.setRegion(column, 0, 1, h);
    }
    for (int bit = 0; bit < 18; ++bit) {
        const TModule a = formatModuleNearFinder(bit);
        const TModule b = formatModuleNearSubFinder(bit, w, h);
        mask.setBit(a.x, a.y, true);
        mask.setBit(b.x, b.y, true);
    }
    return mask;
}

// Bits run down columns 8 to 10 over rows 1 to 5, and the last three down column 11: bit 7 is at
// (9, 3), bit 17 at (11, 3).
TModule formatModuleNearFinder(int bit) {
    if (bit < 15) return {8 + bit / 5, 1 + bit % 5};
    return {11, 1 + bit - 15};
}

// Here the last three bits run along the row just above the sub-finder instead of down a column.
TModule formatModuleNearSubFinder(int bit, int width, int height) {
    if (bit < 15) return {width - 8 + bit / 5, height - 6 + bit % 5};
    return {width - 5 + bit - 15, height - 6};
}

uint32_t formatCodeword(int versionIndex, bool highEc) {
    const uint32_t data = (highEc ? 0x20u : 0u) | (static_cast<uint32_t>(versionIndex) & 0x1Fu);
    // Dividing by the generator from the top bit down leaves a 12-bit remainder, which makes the
    // whole word divisible by it. Index 1 at level M gives 0x1F25, the generator itself.
    uint32_t remainder = data << 12;
    for (int i = 17; i >= 12; --i)
        if ((remainder >> i) & 1u) remainder ^= FORMAT_GENERATOR << (i - 12);
    return (data << 12) | remainder;
}

std::optional<TRmqrFormat> decodeFormat(uint32_t nearFinder, uint32_t nearSubFinder) {
    std::optional<TRmqrFormat> best;
    // Starting one past the limit keeps a word four or more bits off from ever becoming the best.
    int bestDistance = MAX_FORMAT_ERRORS + 1;
    bool tie = false;
    for (int value = 0; value < 64; ++value) {
        const int index = value & 0x1F;
        const bool highEc = (value & 0x20) != 0;
        const uint32_t word = formatCodeword(index, highEc);
        const int distance = std::min(std::popcount((word ^ MASK_NEAR_FINDER) ^ nearFinder),
                                      std::popcount((word ^ MASK_NEAR_SUB_FINDER) ^ nearSubFinder));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = TRmqrFormat{index, highEc, distance};
            tie = false;
        } else if (distance == bestDistance) {
            tie = true;
        }
    }
    // Two values equally close leave no ground to choose, for instance when the two copies read
    // without errors as different words.
    if (tie) return std::nullopt;
    return best;
}

} // namespace barcode::rmqr
