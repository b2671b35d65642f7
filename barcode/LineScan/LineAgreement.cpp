// Agreement between lines: reads of one symbol on several lines make one candidate, one line
// counting once; a read that a longer one or a better agreed one at the same place contradicts is
// dropped, and what remains stands when enough lines saw it.

#include "barcode/LineScan/LineAgreement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace barcode::linescan {

namespace {

bool isUpcEan(Format f) { return f == Format::Ean13 || f == Format::UpcA || f == Format::Ean8 || f == Format::UpcE; }
bool isLongUpcEan(Format f) { return f == Format::Ean13 || f == Format::UpcA; }
size_t digitsOf(const Symbol& s) {
    return s.format == Format::UpcA ? s.text.size() + 1 : s.text.size(); // UPC-A is EAN-13 with a leading 0
}

// Characters from which a Code 128 or Code 93 read needs no second line.
constexpr size_t LONG_SYMBOL = 12;

} // namespace

void addSighting(std::vector<TCandidate>& candidates, TSighting sighting, int lineNumber) {
    const float length = std::hypot(sighting.to.x - sighting.from.x, sighting.to.y - sighting.from.y);
    for (TCandidate& c : candidates) {
        if (c.symbol.format != sighting.symbol.format || c.symbol.text != sighting.symbol.text) continue;
        if (!c.touches(sighting, std::max(4.0f, 0.25f * std::max(length, c.size())))) continue;
        if (c.lastLine != lineNumber && sighting.partial) {
            ++c.partialLines;
            c.lastLine = lineNumber;
            return;
        }
        if (c.lastLine != lineNumber) {
            ++c.lines;
            // The symbol's own angle is the one most lines read it at.
            const int count = ++c.linesAt[static_cast<size_t>(sighting.symbol.orientation / 15 % 24)];
            if (count > c.linesAt[static_cast<size_t>(c.symbol.orientation / 15 % 24)]) {
                c.symbol.points = sighting.symbol.points;
                c.symbol.orientation = sighting.symbol.orientation;
            }
        }
        c.lastLine = lineNumber;
        c.left = std::min({c.left, sighting.from.x, sighting.to.x});
        c.right = std::max({c.right, sighting.from.x, sighting.to.x});
        c.top = std::min({c.top, sighting.from.y, sighting.to.y});
        c.bottom = std::max({c.bottom, sighting.from.y, sighting.to.y});
        return;
    }
    TCandidate c;
    c.left = std::min(sighting.from.x, sighting.to.x);
    c.right = std::max(sighting.from.x, sighting.to.x);
    c.top = std::min(sighting.from.y, sighting.to.y);
    c.bottom = std::max(sighting.from.y, sighting.to.y);
    c.lines = sighting.partial ? 0 : 1;
    c.partialLines = sighting.partial ? 1 : 0;
    c.linesAt[static_cast<size_t>(sighting.symbol.orientation / 15 % 24)] = c.lines;
    c.lastLine = lineNumber;
    // A check character alone is met by chance now and then; only a long Code 128 or Code 93 read,
    // with its two check characters (Code 93) or its many characters, stands on one line.
    c.strong = (sighting.symbol.format == Format::Code128 || sighting.symbol.format == Format::Code93) &&
               sighting.symbol.text.size() >= LONG_SYMBOL;
    c.symbol = std::move(sighting.symbol);
    candidates.push_back(std::move(c));
}

std::vector<Symbol> takeConfirmed(std::vector<TCandidate>& candidates, int minLines) {
    for (TCandidate& a : candidates) {
        for (const TCandidate& b : candidates) {
            if (&a == &b || !a.overlaps(b)) continue;
            // A shorter UPC/EAN or ITF read inside a longer one is a part of it.
            if (isUpcEan(a.symbol.format) && isUpcEan(b.symbol.format) && digitsOf(a.symbol) < digitsOf(b.symbol) &&
                isLongUpcEan(b.symbol.format))
                a.dropped = true;
            if (a.symbol.format == Format::Itf && b.symbol.format == Format::Itf &&
                a.symbol.text.size() < b.symbol.text.size())
                a.dropped = true;
            // Two texts of one kind at one place: the one more lines agree on, when clearly so.
            const bool sameKind =
                a.symbol.format == b.symbol.format || (isLongUpcEan(a.symbol.format) && isLongUpcEan(b.symbol.format));
            if (sameKind && a.symbol.text != b.symbol.text && a.lines * 2 <= b.lines + 1) a.dropped = true;
        }
    }
    std::vector<Symbol> symbols;
    for (TCandidate& c : candidates)
        if (c.confirmed(minLines)) symbols.push_back(std::move(c.symbol));
    return symbols;
}

} // namespace barcode::linescan
