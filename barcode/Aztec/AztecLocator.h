#pragma once
// Finds Aztec symbols in a black-and-white view: a quick row scan for the bullseye's run pattern,
// a perspective fitted to the edges of its rings, the turn and mirroring from the orientation
// marks, the mode message corrected, then the whole symbol sampled (full-range symbols kept on
// grid by their reference lines).

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "barcode/Aztec/AztecDecoder.h"
#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ResultPoint.h"

namespace barcode::aztec {

// A projective map: (x, y) = ((h0 u + h1 v + h2) / w, (h3 u + h4 v + h5) / w), w = h6 u + h7 v + h8.
struct THomography {
    std::array<double, 9> h{1, 0, 0, 0, 1, 0, 0, 0, 1};

    // False when the point has no finite image.
    bool map(double u, double v, double& x, double& y) const;
    std::optional<THomography> inverse() const;
    // This map after (u, v) -> (a u + b v, c u + d v).
    THomography after(int a, int b, int c, int d) const;
    // Least squares through point pairs {u, v, x, y} (at least four, not degenerate).
    static std::optional<THomography> fit(std::span<const std::array<double, 4>> pairs);
};

// A bullseye centre seen across rows, columns and both diagonals, with its module size in pixels.
struct TBullseyeCentre {
    float x = 0;
    float y = 0;
    float module = 0;
};

// Every bullseye centre of the view (each once, at most `maxCandidates`), cheap on views without one.
std::vector<TBullseyeCentre> findBullseyes(const TBitMatrix& image, int maxCandidates = 48);

// The mode message: layers and data codewords, or an Aztec rune's value.
struct TModeMessage {
    int layers = 0;
    int dataCodewords = 0;
    bool readerInit = false; // the symbol programs the reader
    int rune = -1;           // 0..255 for a rune
    int corrections = 0;
};

// Positions (u, v) of the mode message bits around the centre, in reading order (upright symbol).
std::vector<std::array<int, 2>> modeMessagePositions(bool compact);
// The mode message of 28 (compact) or 40 bits, corrected; empty when beyond correction or out of range.
std::optional<TModeMessage> decodeModeMessage(const std::vector<bool>& bits, bool compact);
// A rune's 28 bits (inverted by the rune pattern) to its value; empty when beyond correction.
std::optional<TModeMessage> decodeRuneMessage(const std::vector<bool>& bits);

// A located core: the map from upright module coordinates (centre module at 0, 0; u right, v down)
// to view pixels, and what the mode message says.
struct TAztecCore {
    THomography toImage;
    bool compact = true;
    TModeMessage mode;
    bool onGrid = false; // toImage already follows the reference grid over the whole symbol
    // The same fit without perspective, to try when toImage does not read.
    std::optional<THomography> alternative;
};

// The core around one bullseye centre; every orientation whose marks match is tried until a mode
// message corrects. With `rune`, only a compact core whose mode message reads as a rune's, with
// light modules all round it.
std::optional<TAztecCore> readCore(const TBitMatrix& image, const TBullseyeCentre& centre, bool rune);

// The core with its map carried over the whole symbol: full-range symbols of 16 modules and more
// from the centre follow their reference grid crossings, ring after ring outwards.
TAztecCore followGrid(const TBitMatrix& image, const TAztecCore& core);

// The whole symbol sampled from its core, with its corners TL, TR, BR, BL as it reads. `variant`
// 0 is the plain sampling; 1.. slightly different ones to try when the first does not decode.
struct TSampledSymbol {
    TAztecSymbol symbol;
    std::array<TResultPoint, 4> corners;
};
constexpr int SAMPLING_VARIANTS = 5;
std::optional<TSampledSymbol> sampleSymbol(const TBitMatrix& image, const TAztecCore& core, int variant);

// The corners of the square of `side` modules centred on the core, TL, TR, BR, BL.
std::optional<std::array<TResultPoint, 4>> cornersOf(const THomography& toImage, double side);

} // namespace barcode::aztec
