#pragma once
// The line scan over one picture: the lines of every angle read, their reads gathered into
// candidates, and the candidates that enough lines confirm.

#include <vector>

#include "barcode/LineScan/LineAgreement.h"
#include "barcode/LineScan/LineSampling.h"
#include "barcode/LineScan/Sightings.h"
#include "barcode/ReadBarcode.h"
#include "barcode/Thorough/Stages.h"

namespace barcode::linescan {

// The line stage: lines at every angle, their reads grouped into candidates, and the candidates that
// enough lines confirm. The angles may be read on several threads (scanAngle), as long as their
// sightings are handed to take() in the order of the angles: the result is then the same.
class TLineScanner {
public:
    TLineScanner(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline,
                 bool fullSize = false);

    // No format to read along lines, or no picture to read them in.
    bool empty() const { return FEmpty; }
    bool inverted() const { return FOptions.inverted.value_or(true); }

    // The sightings of every line at angle number `a` (of ANGLES).
    std::vector<TLineSighting> scanAngle(int a) const;

    void take(std::vector<TLineSighting> sightings);

    // Every angle in turn, until enough symbols are confirmed, then finishAll().
    std::vector<Symbol> run();

    // After every angle: small pictures where nothing was seen are read again finer.
    std::vector<Symbol> finishAll();

    // True when lines parallel to the read from `from` to `to`, a few pixels beside it, read the
    // same symbol at least once and nothing contradicts it.
    bool confirm(const Symbol& symbol);

private:
    bool enough() const;

    const ScanOptions& FOptions;
    const TDeadline& FDeadline;
    TWorkPicture FWork;
    bool FEmpty;
    std::vector<TCandidate> FCandidates;
};

} // namespace barcode::linescan
