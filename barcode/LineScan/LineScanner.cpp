// The line scan over one picture: every angle's lines, read until enough symbols are confirmed;
// small pictures where nothing was seen read again finer; and a read made elsewhere checked
// against lines beside it.

#include "barcode/LineScan/LineScanner.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "barcode/LineScan/LineReader.h"

namespace barcode::linescan {

namespace {

// Numbers of the lines of each pass, far apart so that no two lines share one.
constexpr int LINES_PER_PASS = 1 << 20;
// Angle 2 starts at 2 * 1048576 = 2097152. With 12 angles the fine pass starts at 12582912 and the
// confirming pass at 13631488, all well within an int.
int firstLineOfAngle(int a) { return a * LINES_PER_PASS; }
constexpr int FIRST_FINE_LINE = ANGLES * LINES_PER_PASS;
constexpr int FIRST_CONFIRMING_LINE = (ANGLES + 1) * LINES_PER_PASS;

} // namespace

// FWork has to be built before FEmpty, because the temporary reader that answers empty() looks at
// FWork's size.
TLineScanner::TLineScanner(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline,
                           bool fullSize)
    : FOptions(options), FDeadline(deadline), FWork(workPicture(picture, fullSize)),
      FEmpty(TLineReader(FWork, FOptions, 0).empty()) {}

// Builds its own reader and leaves FCandidates alone, so several angles can be read at once; their
// sightings are merged afterwards through take(), one call at a time.
std::vector<TLineSighting> TLineScanner::scanAngle(int a) const {
    FDeadline.check();
    TLineReader reader(FWork, FOptions, firstLineOfAngle(a));
    reader.scanAngle(a, inverted());
    return reader.takeSightings();
}

void TLineScanner::take(std::vector<TLineSighting> sightings) {
    for (TLineSighting& s : sightings) addSighting(FCandidates, std::move(s.sighting), s.line);
}

std::vector<Symbol> TLineScanner::run() {
    if (empty()) return {};
    for (int a = 0; a < ANGLES; ++a) {
        take(scanAngle(a));
        if (enough()) break;
    }
    return finishAll();
}

std::vector<Symbol> TLineScanner::finishAll() {
    if (empty()) return {};
    // A single candidate, even an unconfirmed one, is enough to skip the fine pass.
    if (FCandidates.empty() && std::max(FWork.width, FWork.height) <= FINE_SIDE) {
        TLineReader reader(FWork, FOptions, FIRST_FINE_LINE);
        reader.scanFine(inverted());
        take(reader.takeSightings());
    }
    return takeConfirmed(FCandidates);
}

bool TLineScanner::confirm(const Symbol& symbol) {
    if (symbol.points.size() < 2 || empty()) return false;
    // The points are used as work-picture coordinates without scaling, which fits only a work
    // picture of factor 1.
    const Point from = symbol.points[0], to = symbol.points[1];
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::hypot(dx, dy);
    // Written as a negation so that a NaN length is refused too.
    if (!(length >= 1.0f) || !std::isfinite(length)) return false;
    const float cosA = dx / length, sinA = dy / length;
    // Signed distance of the read's line along the normal (-sinA, cosA). A read from (10, 50) to
    // (110, 50) gives offset 50, so the loop reads rows 44, 46, 48, 52, 54 and 56.
    const float offset = -sinA * from.x + cosA * from.y;
    const int angleDegrees = static_cast<int>(std::lround(std::atan2(sinA, cosA) * 180.0 / std::numbers::pi));
    TLineReader reader(FWork, FOptions, FIRST_CONFIRMING_LINE);
    for (int k = -3; k <= 3; ++k) {
        if (k == 0) continue; // the row that made the read
        if (const std::optional<TLine> line =
                clipLine(cosA, sinA, offset + 2.0f * static_cast<float>(k), FWork.width, FWork.height))
            reader.scanLine(*line, (angleDegrees + 360) % 360, inverted());
    }
    take(reader.takeSightings());
    const std::vector<Symbol> seen = takeConfirmed(FCandidates, 1);
    return std::any_of(seen.begin(), seen.end(),
                       [&](const Symbol& s) { return s.format == symbol.format && s.text == symbol.text; });
}

bool TLineScanner::enough() const {
    // Zero or less sets no limit, so run() goes through every angle.
    if (FOptions.maxSymbols <= 0) return false;
    int count = 0;
    for (const TCandidate& c : FCandidates) count += c.confirmed(2) ? 1 : 0;
    return count >= FOptions.maxSymbols;
}

} // namespace barcode::linescan
