// Agreement between lines: reads of one symbol on several lines make one candidate, one line
// counting once; a read that a longer one or a better agreed one at the same place contradicts is
// dropped, and what remains stands when enough lines saw it.

#include "barcode/LineScan/LineAgreement.h"

#include "barcode/Linear/LinearReader.h"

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

// True when every end of a's reads lies on the bars b's reads cover: along b's direction between
// its ends, and across it among the lines that read it (with a small margin either way).
bool readsWithin(const TCandidate& a, const TCandidate& b) {
    if (b.symbol.points.size() < 2 || a.ends.empty()) return false;
    const Point from = b.symbol.points[0], to = b.symbol.points[1];
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    if (!(length > 1.0f)) return false;
    const float ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
    float alongLo = 1e30f, alongHi = -1e30f, acrossLo = 1e30f, acrossHi = -1e30f;
    for (const Point& p : b.ends) {
        const float along = (p.x - from.x) * ux + (p.y - from.y) * uy;
        const float across = -(p.x - from.x) * uy + (p.y - from.y) * ux;
        alongLo = std::min(alongLo, along), alongHi = std::max(alongHi, along);
        acrossLo = std::min(acrossLo, across), acrossHi = std::max(acrossHi, across);
    }
    const float margin = 0.04f * length + 2.0f;
    return std::all_of(a.ends.begin(), a.ends.end(), [&](const Point& p) {
        const float along = (p.x - from.x) * ux + (p.y - from.y) * uy;
        const float across = -(p.x - from.x) * uy + (p.y - from.y) * ux;
        return along >= alongLo - margin && along <= alongHi + margin && across >= acrossLo - margin &&
               across <= acrossHi + margin;
    });
}

// How much a symbology's own checks vouch for a read, when two reads share bars.
int checkStrength(Format f) {
    switch (f) {
    case Format::Code128:
    case Format::Code93:
    case Format::DataBar:
    case Format::DataBarLimited:
    case Format::DataBarExpanded: return 2;
    case Format::Ean13:
    case Format::UpcA:
    case Format::Ean8:
    case Format::UpcE: return 1;
    default: return 0;
    }
}

} // namespace

namespace {

void noteAddon(TCandidate& c, const TSighting& sighting, int lineNumber) {
    if (sighting.partial || sighting.symbol.addon.empty() || c.lastLine == lineNumber) return;
    if (!c.withAddon) c.withAddon = sighting.symbol;
    if (c.withAddon->addon == sighting.symbol.addon) ++c.addonLines;
}

} // namespace

void addSighting(std::vector<TCandidate>& candidates, TSighting sighting, int lineNumber) {
    const float length = std::hypot(sighting.to.x - sighting.from.x, sighting.to.y - sighting.from.y);
    for (TCandidate& c : candidates) {
        if (c.symbol.format != sighting.symbol.format || c.symbol.text != sighting.symbol.text) continue;
        if (!c.touches(sighting, std::max(4.0f, 0.25f * std::max(length, c.size())))) continue;
        noteAddon(c, sighting, lineNumber);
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
        c.ends.insert(c.ends.end(), {sighting.from, sighting.to});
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
    c.linesNeeded = linear::linesToConfirm(sighting.symbol.format, sighting.symbol.text);
    c.partialLines = sighting.partial ? 1 : 0;
    c.linesAt[static_cast<size_t>(sighting.symbol.orientation / 15 % 24)] = c.lines;
    noteAddon(c, sighting, lineNumber);
    c.lastLine = lineNumber;
    c.ends = {sighting.from, sighting.to};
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
            // A symbology that vouches for a read by its shape alone reads another value along a
            // line that crosses its bars aslant and leaves through their ends: a read on the bars
            // of another one of the same kind is such a line.
            if (a.symbol.format == b.symbol.format && a.linesNeeded > 2 && a.symbol.text != b.symbol.text &&
                b.lines >= b.linesNeeded && readsWithin(a, b) && !readsWithin(b, a))
                a.dropped = true;
        }
    }
    // Reads of other symbologies on the same bars: all but one are met by chance there. A read
    // inside another is a part of it; of two that cover each other, the one more lines confirm (or,
    // as many, whose own checks are stronger) stands.
    for (TCandidate& a : candidates) {
        for (const TCandidate& b : candidates) {
            if (&a == &b || a.dropped || b.dropped || a.symbol.format == b.symbol.format || !a.overlaps(b) ||
                b.lines < 2 || !readsWithin(a, b))
                continue;
            if (!readsWithin(b, a) || a.lines < b.lines ||
                (a.lines == b.lines && checkStrength(a.symbol.format) < checkStrength(b.symbol.format)))
                a.dropped = true;
        }
    }
    std::vector<Symbol> symbols;
    for (TCandidate& c : candidates) {
        if (!c.confirmed(minLines)) continue;
        // An add-on stands as the symbol does, on two lines, and on a fifth of the symbol's lines at
        // least: the lines across a symbol cross its add-on too, chance patterns beside it few.
        if (c.withAddon && c.addonLines >= std::min(2, minLines) && c.addonLines * 5 >= c.lines) {
            c.symbol.addon = c.withAddon->addon;
            c.symbol.symbologyIdentifier = c.withAddon->symbologyIdentifier;
        }
        symbols.push_back(std::move(c.symbol));
    }
    return symbols;
}

} // namespace barcode::linescan
