#pragma once
// The readers' runs along lines: every line at one angle, or finer rows and columns, or one given
// line, each sampled, made into rows two ways, and read by the one-dimensional readers both ways
// round; every read that stands as a whole symbol is reported as a sighting.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "barcode/Common/BitArray.h"
#include "barcode/LineScan/LineRows.h"
#include "barcode/LineScan/LineSampling.h"
#include "barcode/LineScan/Sightings.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/OneD/UPCEANReader.h"
#include "barcode/ReaderInterface/OneDReader.h"
#include "barcode/ReadBarcode.h"

namespace barcode::linescan {

// Pictures up to this side are sampled a second time every half pixel when nothing was found.
constexpr int FINE_SIDE = 512;
// Directions of the scan lines: every 15 degrees; the reversed reads cover the other half turn.
constexpr int ANGLES = 12;

// An EAN-13 with a leading 0 is a UPC-A when UPC-A is wanted, as the fast pass reports it.
bool chooseUpcEanFormat(Symbol& symbol, const ScanOptions& options);

// Reads lines of the work picture and reports every read as a sighting. Each reader keeps its own
// one-dimensional readers and scratch rows, so that readers on several threads share nothing but
// the (unchanged) work picture.
class TLineReader {
public:
    TLineReader(const TWorkPicture& work, const ScanOptions& options, int firstLine);

    bool empty() const { return FReaders.empty() || FWork.width < 2 || FWork.height < 2; }

    // Every line at angle number `a` (of ANGLES), LINE_STEP apart across the whole picture.
    void scanAngle(int a, bool inverted);

    // Rows and columns sampled every half pixel, for bars of a pixel or two that the whole-pixel
    // samples blur together.
    void scanFine(bool inverted);

    // Reads along one line; `number` tells the line apart from the others (the next one by default).
    void scanLine(const TLine& line, int angleDegrees, bool inverted, std::optional<int> number = std::nullopt);

    std::vector<TLineSighting> takeSightings() { return std::exchange(FSightings, {}); }

private:
    bool decodeBursts(const TLine& line, int angleDegrees, bool inverted);

    // Reads the row forwards and backwards (and inverted when asked); true when anything was read.
    bool decodeBothWays(const TLine& line, int angleDegrees, bool inverted);
    bool decodeRow(const TLine& line, int angleDegrees, bool reversed);
    // False for an ITF read that the picture's edge may have cut from a longer one.
    bool itfBesideEdgeStands(const Symbol& symbol, float left, float right, bool reversed) const;

    const ScanOptions& FOptions;
    THints FHints;
    const TWorkPicture& FWork;
    std::vector<int> FWidths; // scratch of wholeSymbol
    std::vector<std::unique_ptr<TOneDReader>> FReaders;
    std::vector<TUPCEANReader*> FUpcEan; // each reader as a UPC/EAN reader, or null
    std::vector<uint8_t> FShort;         // each reader's symbols may be shorter than a burst
    bool FHasShortReaders = false;
    bool FShortOnly = false; // reading a short stretch: only the short readers
    std::vector<std::array<int, 2>> FShortBursts;
    std::vector<uint8_t> FGrey;
    TLocalScratch FLocal;
    TBitArray FLineRow;                      // the whole line
    std::vector<std::array<int, 2>> FBursts; // its stretches that may hold a symbol
    TBitArray FRow;                          // one of them, as the readers see it
    int FRowStart = 0;                       // where FRow's first sample lies on the line
    int FPadBefore = 0, FPadAfter = 0;       // light samples FRow has past the picture's edge
    int FLineNumber = 0;
    std::vector<TLineSighting> FSightings;
};

} // namespace barcode::linescan
