// One-dimensional symbols at any angle: straight scan lines sampled from the grey picture in many
// directions, each binarized on its own and handed to the one-dimensional readers' row decoding.
// A read is kept only when a second line confirms it, and a shorter
// read found inside a longer symbol is dropped.
//
// The parts, in this folder: LineSampling (the work picture and the grey levels along a line),
// LineRows (bars and spaces along a line), LineReader (the readers' runs along the lines),
// QuietZones (whether a read is a symbol of its own), LineAgreement (reads of several lines
// grouped and confirmed), LineScanner (every angle over one picture) and OnePassRows (the one-pass
// scan's rows, confirmed by lines beside them).

#include "barcode/LineScan/LineScan.h"

#include <memory>
#include <optional>
#include <utility>

#include "barcode/LineScan/LineReader.h"
#include "barcode/LineScan/LineScanner.h"
#include "barcode/LineScan/OnePassRows.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

namespace {

using linescan::addRowRead;
using linescan::ANGLES;
using linescan::scanRows;
using linescan::TLineScanner;
using linescan::TLineSighting;

// The stage in parts: each angle's lines and the one-pass scan's rows may be read at once; finish()
// gathers the angles in their order, so the result is that of scanLines.
class TLineStage final : public TScanStage {
public:
    TLineStage(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline)
        : FPicture(picture), FOptions(options), FDeadline(deadline), FScanner(picture, options, deadline),
          FAngles(ANGLES) {}

    // Every angle, and the default scan's rows.
    int parts() const override { return FScanner.empty() ? 1 : ANGLES + 1; }

    void run(int part) override {
        if (part == parts() - 1)
            FRow = scanRows(FPicture, FOptions);
        else
            FAngles.at(static_cast<size_t>(part)) = FScanner.scanAngle(part);
    }

    std::vector<Symbol> finish() override {
        for (std::vector<TLineSighting>& sightings : FAngles) FScanner.take(std::move(sightings));
        std::vector<Symbol> symbols = FScanner.finishAll();
        addRowRead(symbols, std::move(FRow), FPicture, FOptions, FDeadline);
        return symbols;
    }

private:
    const TGreyPicture& FPicture;
    const ScanOptions& FOptions;
    const TDeadline& FDeadline;
    TLineScanner FScanner;
    std::vector<std::vector<TLineSighting>> FAngles;
    std::optional<Symbol> FRow; // the default scan's row read
};

} // namespace

std::vector<Symbol> scanLines(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline) {
    std::vector<Symbol> symbols = TLineScanner(picture, options, deadline).run();
    addRowRead(symbols, scanRows(picture, options), picture, options, deadline);
    return symbols;
}

std::vector<Symbol> scanLinesAcross(const TGreyPicture& picture, const ScanOptions& options,
                                    const TDeadline& deadline) {
    TLineScanner scanner(picture, options, deadline);
    if (scanner.empty()) return {};
    scanner.take(scanner.scanAngle(0));
    return scanner.finishAll();
}

std::unique_ptr<TScanStage> lineStage(const TGreyPicture& picture, const ScanOptions& options,
                                      const TDeadline& deadline) {
    return std::make_unique<TLineStage>(picture, options, deadline);
}

} // namespace barcode
