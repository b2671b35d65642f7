/*
 * Pairs linear symbols with the composite component printed above them. A candidate is turned into
 * an element string, the component is searched for from the line between its first and last
 * points, and the joined text is parsed as GS1 to fill a new symbol. The input symbols stay in
 * place while candidates are compared; after the loop the untaken ones are moved out and the
 * composites put behind them.
 */
#include "barcode/Thorough/Composites.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "barcode/Composite/CompositeData.h"
#include "barcode/Composite/CompositeReader.h"
#include "barcode/Gs1/Gs1.h"

namespace barcode {

namespace {

// The element string of a linear component, as the composite symbol's text starts.
std::string linearElementString(const Symbol& symbol) {
    switch (symbol.format) {
    case Format::Ean13:
    case Format::Ean8:
    case Format::UpcA:
    case Format::UpcE: return composite::gtinOfEanUpc(symbol.text, symbol.format == Format::UpcE);
    default: break;
    }
    // An empty string makes the caller leave the symbol as it is.
    if (!symbol.gs1 || symbol.gs1Elements.empty()) return {};
    std::string text;
    for (size_t i = 0; i < symbol.gs1Elements.size(); ++i) {
        const Gs1Element& element = symbol.gs1Elements[i];
        text += element.ai + element.value;
        // An element of open length needs a separator before the next one, or its end would be
        // lost: 10 with ABC and 21 with 7 become 10ABC, a separator and 217. The last element
        // needs none.
        if (i + 1 < symbol.gs1Elements.size() && !gs1PredefinedLength(element.ai)) text += GS1_SEPARATOR;
    }
    return text;
}

// Whether a symbol may be the linear component of a composite one worth looking above.
bool mayCarryComponent(const Symbol& symbol) {
    // The first and last points give the line to search from and its length, so at least two are
    // needed.
    if (symbol.points.size() < 2) return false;
    switch (symbol.format) {
    case Format::Ean13:
    case Format::Ean8:
    case Format::UpcA:
    case Format::UpcE: return symbol.addon.empty();
    case Format::Code128: return symbol.gs1 && !symbol.gs1Elements.empty();
    // DataBar says so in its linkage flag.
    case Format::DataBar:
    case Format::DataBarLimited:
    case Format::DataBarExpanded: return symbol.compositeUnread;
    default: return false;
    }
}

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point middle(const Symbol& symbol) {
    return {(symbol.points.front().x + symbol.points.back().x) / 2,
            (symbol.points.front().y + symbol.points.back().y) / 2};
}

} // namespace

// Looks at the format alone, so a Code 128 without GS1 data counts here, though the search passes
// it over.
bool isCompositeLinear(Format format) {
    switch (format) {
    case Format::Ean13:
    case Format::Ean8:
    case Format::UpcA:
    case Format::UpcE:
    case Format::Code128:
    case Format::DataBar:
    case Format::DataBarLimited:
    case Format::DataBarExpanded: return true;
    default: return false;
    }
}

std::vector<Symbol> readComposites(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline,
                                   std::vector<Symbol> symbols) {
    if (!formatWanted(options, Format::Gs1Composite)) return symbols;
    const composite::TGreyView view{picture.pixels(), picture.width, picture.height};
    std::vector<Symbol> composites;
    std::vector<bool> taken(symbols.size(), false);
    // Sightings of one linear symbol are looked above once.
    std::vector<size_t> tried;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& linear = symbols[i];
        if (taken[i] || !mayCarryComponent(linear)) continue;
        const float length = distance(linear.points.front(), linear.points.back());
        // A failed attempt counts too, so a sighting less than its own length from one already
        // tried is not looked above again.
        const bool seen = std::any_of(tried.begin(), tried.end(), [&](size_t t) {
            return symbols[t].format == linear.format && symbols[t].text == linear.text &&
                   distance(middle(symbols[t]), middle(linear)) < length;
        });
        if (seen) continue;
        tried.push_back(i);
        deadline.check();
        const std::string linearData = linearElementString(linear);
        if (linearData.empty()) continue;
        // A DataBar says that a component lies above it; a stacked one may have been read on a lower row.
        const int rowsAbove = linear.format == Format::DataBar ? 3 : linear.format == Format::DataBarExpanded ? 10 : 0;
        std::optional<composite::TComponentRead> component = composite::readComponent(
            view, {linear.points.front(), linear.points.back(), linear.format == Format::Code128, rowsAbove});
        // The even rows of a stacked DataBar Expanded read the other way.
        if (!component && linear.format == Format::DataBarExpanded)
            component = composite::readComponent(view, {linear.points.back(), linear.points.front(), false, rowsAbove});
        if (!component) continue;
        const std::string text = composite::joinComposite(linearData, component->elementString);
        // As when no component reads, the linear symbol then stays in the result.
        if (text.empty()) continue;
        Symbol symbol;
        symbol.format = Format::Gs1Composite;
        symbol.text = text;
        symbol.points.assign(component->corners.begin(), component->corners.end());
        const double degrees =
            std::atan2(symbol.points[1].y - symbol.points[0].y, symbol.points[1].x - symbol.points[0].x) * 180.0 /
            3.14159265358979323846;
        // atan2 gives -180 to 180 degrees, so negative angles go up by a full turn. The remainder
        // is taken after rounding: -0.3 becomes 359.7, rounds to 360 and must end as 0.
        symbol.orientation = static_cast<int>(std::lround(degrees < 0 ? degrees + 360 : degrees)) % 360;
        symbol.symbologyIdentifier = "]e0";
        const TGs1Content content = parseGs1(text);
        symbol.gs1 = true;
        symbol.gs1Text = content.humanReadable();
        for (const TGs1Element& element : content.elements) symbol.gs1Elements.push_back({element.ai, element.value});
        symbol.gs1Error = content.error;
        // The linear symbol's sightings are the composite symbol's.
        const Point centre = middle(linear);
        // Starts from 0 to reach sightings already passed as well as later ones. The radius is
        // wider than in the check before the attempt: for a symbol 200 pixels long, sightings
        // under 300 pixels away are dropped. These symbols may have no points at all, hence the
        // test for empty before taking the middle.
        for (size_t j = 0; j < symbols.size(); ++j)
            if (symbols[j].format == linear.format && symbols[j].text == linear.text && !symbols[j].points.empty() &&
                distance(middle(symbols[j]), centre) < 1.5f * length)
                taken[j] = true;
        composites.push_back(std::move(symbol));
    }
    if (composites.empty()) return symbols;
    std::vector<Symbol> result;
    // Moving has to wait until here, since the loop above still reads the text and points of
    // earlier symbols.
    for (size_t i = 0; i < symbols.size(); ++i)
        if (!taken[i]) result.push_back(std::move(symbols[i]));
    result.insert(result.end(), std::make_move_iterator(composites.begin()), std::make_move_iterator(composites.end()));
    return result;
}

} // namespace barcode
