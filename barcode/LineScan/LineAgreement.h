#pragma once
// Agreement between lines: the reads of many lines grouped by format, text and place into
// candidates, and the candidates that enough lines confirm and no other read contradicts.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "barcode/LineScan/Sightings.h"
#include "barcode/ReadBarcode.h"

namespace barcode::linescan {

// Reads seen along several lines, grouped by format, text and place.
struct TCandidate {
    Symbol symbol;
    float left, top, right, bottom;
    int lines = 0;
    int linesNeeded = 0;           // at least, whatever the caller asks: more for symbologies without a check
    int partialLines = 0;          // lines that decoded it but saw the bars go on past its ends
    int lastLine = -1;             // the line that saw it last: one line counts once
    std::array<int, 24> linesAt{}; // lines that read it, by orientation in steps of 15 degrees
    bool dropped = false;
    std::vector<Point> ends; // the ends of its reads: the area it covers
    // A UPC/EAN add-on some lines read beside the symbol (others may end at the symbol): the first
    // one seen, and the lines that read it.
    std::optional<Symbol> withAddon;
    int addonLines = 0;

    bool touches(const TSighting& s, float margin) const {
        const float l = std::min(s.from.x, s.to.x), r = std::max(s.from.x, s.to.x);
        const float t = std::min(s.from.y, s.to.y), b = std::max(s.from.y, s.to.y);
        return l - margin <= right && left - margin <= r && t - margin <= bottom && top - margin <= b;
    }
    bool overlaps(const TCandidate& o) const {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    float size() const { return std::max(right - left, bottom - top); }
    // A check character alone is met by chance now and then, whatever the symbology: a read stands
    // on two lines.
    bool confirmed(int minLines) const {
        return !dropped && partialLines * 2 < lines && lines >= std::max(minLines, linesNeeded);
    }
};

// Adds a read of line `lineNumber` to the candidate it agrees with, or as a new candidate.
void addSighting(std::vector<TCandidate>& candidates, TSighting sighting, int lineNumber);

// Drops reads that another read at the same place contradicts, then moves out the symbols of the
// candidates that at least `minLines` lines confirm (or their own check).
std::vector<Symbol> takeConfirmed(std::vector<TCandidate>& candidates, int minLines = 2);

} // namespace barcode::linescan
