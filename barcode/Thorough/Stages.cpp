/*
 * Turns what the barcode readers report into public symbols and tidies the resulting list. Caller
 * options become decode hints, each reader result becomes a symbol with its GS1 content,
 * structured append data and symbology identifier filled in, and repeated sightings are then
 * merged and put in reading order. Linear reads that merely crossed a matrix symbol can be dropped
 * by geometry. Two helpers carry the work itself: a deadline that raises when time is up, and a
 * job runner that spreads jobs over threads. Apart from the constant format table, nothing here is
 * kept between calls.
 */
#include "barcode/Thorough/Stages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "barcode/Gs1/Gs1.h"
#include "barcode/Linear/PharmacyCode39.h"

namespace barcode {

// A timeout of zero or less means no limit: FEnd is still computed, but expired() does not look at
// it. The steady clock is used so that a change of the system time cannot shorten or stretch a
// scan.
TDeadline::TDeadline(std::chrono::milliseconds timeout)
    : FLimited(timeout.count() > 0), FEnd(std::chrono::steady_clock::now() + timeout) {}

bool TDeadline::expired() const { return FLimited && std::chrono::steady_clock::now() >= FEnd; }

void TDeadline::check() const {
    if (expired()) throw ScanTimeout();
}

namespace {

// One row of the two-way table that toBarcodeFormat and fromBarcodeFormat search.
struct TFormatPair {
    Format format;
    TBarcodeFormat barcodeFormat;
};

// Both searches stop at the first match, so a value must stand in one row only on either side, or
// the two directions stop being inverses. A reader format without a row makes toSymbol return
// nothing, so a new symbology needs its row here.
constexpr TFormatPair FORMAT_PAIRS[] = {
    {Format::QrCode, TBarcodeFormat::QR_CODE},
    {Format::DataMatrix, TBarcodeFormat::DATA_MATRIX},
    {Format::Code128, TBarcodeFormat::CODE_128},
    {Format::Code93, TBarcodeFormat::CODE_93},
    {Format::Code39, TBarcodeFormat::CODE_39},
    {Format::Itf, TBarcodeFormat::ITF},
    {Format::Ean13, TBarcodeFormat::EAN_13},
    {Format::Ean8, TBarcodeFormat::EAN_8},
    {Format::UpcA, TBarcodeFormat::UPC_A},
    {Format::UpcE, TBarcodeFormat::UPC_E},
    {Format::Codabar, TBarcodeFormat::CODABAR},
    {Format::DataBar, TBarcodeFormat::RSS_14},
    {Format::DataBarLimited, TBarcodeFormat::RSS_LIMITED},
    {Format::DataBarExpanded, TBarcodeFormat::RSS_EXPANDED},
    {Format::MicroQr, TBarcodeFormat::MICRO_QR},
    {Format::Rmqr, TBarcodeFormat::RMQR},
    {Format::Pdf417, TBarcodeFormat::PDF_417},
    {Format::MicroPdf417, TBarcodeFormat::MICRO_PDF417},
    {Format::Aztec, TBarcodeFormat::AZTEC},
    {Format::MaxiCode, TBarcodeFormat::MAXICODE},
    {Format::Gs1Composite, TBarcodeFormat::GS1_COMPOSITE},
    {Format::DotCode, TBarcodeFormat::DOTCODE},
    {Format::HanXin, TBarcodeFormat::HAN_XIN},
    {Format::GridMatrix, TBarcodeFormat::GRID_MATRIX},
    {Format::CodeOne, TBarcodeFormat::CODE_ONE},
    {Format::CodablockF, TBarcodeFormat::CODABLOCK_F},
    {Format::Code16K, TBarcodeFormat::CODE_16K},
    {Format::Code49, TBarcodeFormat::CODE_49},
    {Format::UspsImb, TBarcodeFormat::USPS_IMB},
    {Format::Postnet, TBarcodeFormat::POSTNET},
    {Format::Planet, TBarcodeFormat::PLANET},
    {Format::Rm4scc, TBarcodeFormat::RM4SCC},
    {Format::Kix, TBarcodeFormat::KIX},
    {Format::AustraliaPost, TBarcodeFormat::AUSTRALIA_POST},
    {Format::JapanPost, TBarcodeFormat::JAPAN_POST},
    {Format::KoreaPost, TBarcodeFormat::KOREA_POST},
    {Format::Code11, TBarcodeFormat::CODE_11},
    {Format::MsiPlessey, TBarcodeFormat::MSI_PLESSEY},
    {Format::Pharmacode, TBarcodeFormat::PHARMACODE},
    {Format::Telepen, TBarcodeFormat::TELEPEN},
    {Format::Industrial2of5, TBarcodeFormat::INDUSTRIAL_2_OF_5},
    {Format::Matrix2of5, TBarcodeFormat::MATRIX_2_OF_5},
    {Format::Iata2of5, TBarcodeFormat::IATA_2_OF_5},
    {Format::Datalogic2of5, TBarcodeFormat::DATALOGIC_2_OF_5},
    {Format::Code32, TBarcodeFormat::CODE_32},
    {Format::Pzn, TBarcodeFormat::PZN},
    {Format::ChannelCode, TBarcodeFormat::CHANNEL_CODE},
};

// The identifier that tells a receiving system which symbology (and which options of it) sent the data.
std::string symbologyIdentifier(const Symbol& symbol, const ScanOptions& options) {
    // Reads the symbol's format, gs1, addon and mode, so those must be final before the call. The
    // gs1 option forces the GS1 identifier for QR codes, Data Matrix and Code 128; rMQR and Aztec
    // go by the symbol alone.
    switch (symbol.format) {
    case Format::QrCode: return symbol.gs1 || options.gs1 ? "]Q3" : "]Q1";
    case Format::DataMatrix: return symbol.gs1 || options.gs1 ? "]d2" : "]d1";
    case Format::Code128: return symbol.gs1 || options.gs1 ? "]C1" : "]C0";
    case Format::Code93: return "]G0";
    case Format::Code39:
        // The identifier follows the options, not the symbol: check digit and extended mode
        // together give ]A7, the check digit alone ]A3, extended mode alone ]A4, neither ]A0.
        return options.code39CheckDigit ? (options.code39Extended ? "]A7" : "]A3")
                                        : (options.code39Extended ? "]A4" : "]A0");
    case Format::Itf: return "]I0";
    // With an add-on, EAN-8 shares ]E3 with the other retail codes; only without one does it have
    // its own identifier.
    case Format::Ean8: return symbol.addon.empty() ? "]E4" : "]E3";
    case Format::Ean13:
    case Format::UpcA:
    case Format::UpcE: return symbol.addon.empty() ? "]E0" : "]E3";
    case Format::Codabar: return "]F0";
    case Format::DataBar:
    case Format::DataBarLimited:
    case Format::DataBarExpanded: return "]e0";
    case Format::MicroQr: return "]Q1"; // no FNC1 modes
    case Format::Rmqr: return symbol.gs1 ? "]Q3" : "]Q1";
    case Format::Pdf417:
    case Format::MicroPdf417: return "]L2";
    case Format::Aztec: return symbol.gs1 ? "]z1" : "]z0";
    case Format::MaxiCode: return symbol.mode == 2 || symbol.mode == 3 ? "]U1" : "]U0";
    case Format::Gs1Composite: return "]e0";
    case Format::DotCode: return "]J0";
    case Format::HanXin: return "]h0";
    case Format::GridMatrix: return "]g0";
    case Format::CodeOne: return "]o0";
    case Format::CodablockF: return "]O4";
    case Format::Code16K: return "]K0";
    case Format::Code49: return "]T0";
    case Format::UspsImb:
    case Format::Postnet:
    case Format::Planet:
    case Format::Rm4scc:
    case Format::Kix:
    case Format::AustraliaPost:
    case Format::JapanPost:
    case Format::KoreaPost:
    case Format::Pharmacode:
    case Format::Matrix2of5:
    case Format::Datalogic2of5:
    case Format::Code32:
    case Format::Pzn:
    case Format::ChannelCode: return "]X0";
    case Format::Code11: return "]H0";
    case Format::MsiPlessey: return "]M0";
    case Format::Telepen: return "]B0";
    case Format::Industrial2of5: return "]S0";
    case Format::Iata2of5: return "]R0";
    }
    // Reached only by a format value that has no case above; the identifier is then empty.
    return {};
}

// Stacked symbologies count as two-dimensional too. A format not listed falls to the default and
// is treated as linear, so its reads get orientation 0 from their points and may be dropped when
// they lie inside a matrix symbol.
bool isTwoDimensional(Format format) {
    switch (format) {
    case Format::QrCode:
    case Format::DataMatrix:
    case Format::MicroQr:
    case Format::Rmqr:
    case Format::Pdf417:
    case Format::MicroPdf417:
    case Format::Aztec:
    case Format::MaxiCode:
    case Format::Gs1Composite:
    case Format::DotCode:
    case Format::HanXin:
    case Format::GridMatrix:
    case Format::CodeOne:
    case Format::CodablockF:
    case Format::Code16K:
    case Format::Code49: return true;
    default: return false;
    }
}

// Reads the orientation of a two-dimensional symbol from its located points: the direction from
// the top-left corner (or finder) to the top-right one.
int orientationFromPoints(Format format, const std::vector<Point>& points) {
    size_t from = 0, to = 0;
    // Three points are enough here because the finder patterns come first; further points are
    // ignored.
    if (format == Format::QrCode && points.size() >= 3) {
        from = 1; // bottom-left, top-left, top-right
        to = 2;
    } else if (format == Format::DataMatrix && points.size() >= 4) {
        from = 0; // top-left, bottom-left, bottom-right, top-right
        to = 3;
    } else if (isTwoDimensional(format) && points.size() >= 4) {
        from = 0; // top-left, top-right, bottom-right, bottom-left
        to = 1;
    } else {
        // Linear formats and symbols with too few points count as upright; toSymbol still replaces
        // this when the reader reported an orientation of its own.
        return 0;
    }
    const double dx = points[to].x - points[from].x, dy = points[to].y - points[from].y;
    // Two points that coincide have no direction, and rounding an angle that is not finite would
    // give an unspecified number.
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return 0;
    // Picture rows run downwards, so angles grow clockwise: a top edge that points straight down
    // (dx 0, dy 10) gives 90, one that points straight up gives -90 and becomes 270 below.
    double degrees = std::atan2(dy, dx) * 180.0 / 3.14159265358979323846;
    if (degrees < 0) degrees += 360.0;
    const long rounded = std::lround(degrees);
    // The remainder is needed because rounding can reach a full turn: 359.7 rounds to 360 and must
    // come out as 0.
    return static_cast<int>(rounded % 360);
}

// An upright rectangle in picture coordinates, where top is the smaller y. A linear symbol seen
// along one line may have no height at all.
struct TBox {
    float left, top, right, bottom;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    // Edges count as touching: with a margin of 5, boxes spanning 0 to 10 and 15 to 20 touch,
    // since 15 - 5 = 10. The margin applies once to the gap, not once for each box.
    bool touches(const TBox& other, float margin) const {
        return left - margin <= other.right && other.left - margin <= right && top - margin <= other.bottom &&
               other.top - margin <= bottom;
    }
    void add(const TBox& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

// Points that are not finite are skipped, as one of them would spoil every later comparison. A
// symbol with no usable point gets an empty box at the origin.
TBox boxOf(const Symbol& symbol) {
    TBox box{0, 0, 0, 0};
    bool first = true;
    for (const Point& p : symbol.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // The first usable point replaces the starting box instead of extending it; otherwise
        // every box would stretch to the picture's origin.
        if (first) {
            box = {p.x, p.y, p.x, p.y};
            first = false;
        } else {
            box.add({p.x, p.y, p.x, p.y});
        }
    }
    return box;
}

// The first sighting of a symbol, with a box that covers all sightings merged into it so far.
struct TGroup {
    Symbol symbol;
    TBox box;
};

// How far apart two sightings of one symbol may lie: a share of the symbol's size.
// The rows of a stacked DataBar Expanded symbol, each as long as the symbol is wide, lie up to
// half that apart, and lines complete the symbol on any of them.
float mergeMargin(const TBox& a, const TBox& b, Format format) {
    // The longest side of either box sets the scale. A symbol 200 pixels long may be 50 away from
    // its other sighting, or 120 for DataBar Expanded; the floor of 8 keeps small symbols from
    // being split by a few pixels.
    const float size = std::max({a.width(), a.height(), b.width(), b.height()});
    return std::max(8.0f, (format == Format::DataBarExpanded ? 0.6f : 0.25f) * size);
}

// The area a two-dimensional symbol covers, as a convex outline grown about its centre: a Data
// Matrix gives its corners; a QR code the centres of its finder patterns, which lie up to a
// quarter of the symbol's side inside its corners (a version 1 symbol); the others their points.
std::vector<Point> matrixOutline(const Symbol& symbol) {
    std::vector<Point> corners;
    float grow = 1.3f;
    if (symbol.format == Format::QrCode && symbol.points.size() >= 3) {
        const Point bl = symbol.points[0], tl = symbol.points[1], tr = symbol.points[2];
        // The fourth corner completes the parallelogram: with tl (10,10), tr (30,10) and bl
        // (10,30) it is (30,30). The corners must go round the outline in order, because
        // insideOutline takes neighbours as edges.
        corners = {tl, tr, {tr.x + bl.x - tl.x, tr.y + bl.y - tl.y}, bl};
        // In a version 1 symbol the finder centres lie 14 modules apart on a side of 21, and 14 *
        // 1.5 = 21. Larger versions have their centres relatively nearer the corners, so there the
        // outline reaches a little beyond the symbol.
        grow = 1.5f;
    } else if (symbol.format == Format::DataMatrix && symbol.points.size() >= 4) {
        // These corners run the other way round from those of a QR code, which does no harm:
        // insideOutline accepts either direction.
        corners.assign(symbol.points.begin(), symbol.points.begin() + 4);
        grow = 1.1f;
    } else if (symbol.points.size() == 4 && symbol.format != Format::MicroQr && symbol.format != Format::Rmqr) {
        // The four corners of a stacked, Aztec or MaxiCode symbol.
        corners.assign(symbol.points.begin(), symbol.points.end());
        grow = 1.1f;
    } else {
        // Micro QR, rMQR and symbols with another number of points are covered by the upright box
        // of their points, grown by the default 1.3.
        const TBox box = boxOf(symbol);
        corners = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
    }
    float cx = 0, cy = 0;
    for (const Point& p : corners)
        cx += p.x / static_cast<float>(corners.size()), cy += p.y / static_cast<float>(corners.size());
    // Each corner moves away from the centre in proportion: with the centre at 20 and a growth of
    // 1.1, a corner at 30 goes to 31.
    for (Point& p : corners) p = {cx + (p.x - cx) * grow, cy + (p.y - cy) * grow};
    return corners;
}

// A point is inside a convex outline when it lies on the same side of every edge. Which side that
// is comes from the first edge that decides, so the outline may run in either direction.
bool insideOutline(const std::vector<Point>& outline, Point p) {
    if (outline.size() < 3 || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    int sign = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point a = outline[i], b = outline[(i + 1) % outline.size()];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // Very large coordinates can overflow the product; such a point counts as outside, which
        // keeps the read rather than dropping it.
        if (!std::isfinite(cross)) return false;
        const int side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        // A point exactly on the line through an edge does not decide; the other edges do.
        if (side == 0) continue;
        if (sign == 0)
            sign = side;
        else if (side != sign)
            return false;
    }
    return true;
}

// The GS1 element string of a symbol that carries GS1 content: the DataBar family always does;
// Code 128, QR codes, rMQR and Data Matrix do when they start with FNC1, as their reader tells.
std::optional<std::string> gs1ElementString(const Symbol& symbol, const TResultMetaData* metadata) {
    switch (symbol.format) {
    case Format::DataBar:
    case Format::DataBarLimited:
    case Format::DataBarExpanded: {
        // The symbol's text doubles as the element string once the leading identifier and
        // separator are cut off, in that order: "]e00109..." becomes "0109...".
        std::string_view text = symbol.text;
        if (text.starts_with("]e0")) text.remove_prefix(3);
        if (text.starts_with(GS1_SEPARATOR)) text.remove_prefix(1);
        return std::string(text);
    }
    case Format::Code128:
    case Format::QrCode:
    case Format::Rmqr:
    case Format::DataMatrix:
        // For these formats the text alone cannot show whether the symbol began with FNC1, so
        // without the reader's metadata they count as plain data.
        if (metadata == nullptr) return std::nullopt;
        if (const std::string* elementString = metadata->getString(TResultMetadataType::GS1_ELEMENT_STRING))
            return *elementString;
        return std::nullopt;
    default: return std::nullopt;
    }
}

// A Data Matrix that programs the reader starts with the reader-programming codeword.
bool programsReader(const Symbol& symbol) {
    constexpr uint8_t READER_PROGRAMMING = 234;
    return symbol.format == Format::DataMatrix && !symbol.bytes.empty() && symbol.bytes[0] == READER_PROGRAMMING;
}

} // namespace

std::vector<Symbol> dropReadsInsideMatrices(std::vector<Symbol> symbols) {
    // The outlines are built before anything is erased and hold their own points, so they stay
    // valid while erase_if moves the symbols about.
    std::vector<std::vector<Point>> outlines;
    for (const Symbol& s : symbols)
        if (isTwoDimensional(s.format)) outlines.push_back(matrixOutline(s));
    if (outlines.empty()) return symbols;
    std::erase_if(symbols, [&](const Symbol& s) {
        // Two-dimensional symbols stay even inside one another. A read without points must be kept
        // explicitly, because all_of is true for an empty range.
        if (isTwoDimensional(s.format) || s.points.empty()) return false;
        return std::any_of(outlines.begin(), outlines.end(), [&](const std::vector<Point>& outline) {
            // All points must lie in one and the same outline: a linear code that runs out past
            // the matrix, or reaches from one matrix into another, is kept.
            return std::all_of(s.points.begin(), s.points.end(), [&](Point p) { return insideOutline(outline, p); });
        });
    });
    return symbols;
}

TBarcodeFormat toBarcodeFormat(Format format) {
    for (const TFormatPair& pair : FORMAT_PAIRS)
        if (pair.format == format) return pair.barcodeFormat;
    // hintsFor passes this value on as it is when a requested format has no row in the table.
    return TBarcodeFormat::NONE;
}

std::optional<Format> fromBarcodeFormat(TBarcodeFormat format) {
    for (const TFormatPair& pair : FORMAT_PAIRS)
        if (pair.barcodeFormat == format) return pair.format;
    return std::nullopt;
}

THints hintsFor(const ScanOptions& options) {
    THints hints;
    // An empty list leaves the hint out altogether, which matches formatWanted, where empty means
    // every format. The same holds below for add-ons and ITF lengths: no hint is put rather than a
    // list that allows nothing.
    if (!options.formats.empty()) {
        std::vector<TBarcodeFormat> formats;
        for (Format format : options.formats) formats.push_back(toBarcodeFormat(format));
        hints.put(TDecodeHintType::POSSIBLE_FORMATS, std::move(formats));
    }
    if (options.pure) hints.put(TDecodeHintType::PURE_BARCODE);
    if (!options.characterSet.empty()) hints.put(TDecodeHintType::CHARACTER_SET, options.characterSet);
    if (options.code39CheckDigit) hints.put(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
    if (options.code39Extended) hints.put(TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
    if (options.codabarStartStop) hints.put(TDecodeHintType::RETURN_CODABAR_START_END);
    if (options.gs1) hints.put(TDecodeHintType::ASSUME_GS1);
    if (!options.eanAddons.empty()) hints.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, options.eanAddons);
    if (!options.itfLengths.empty()) hints.put(TDecodeHintType::ALLOWED_LENGTHS, options.itfLengths);
    // The fast mode is the one-pass scan of `readbarcode`, text for text.
    if (options.mode == ScanMode::Thorough) {
        hints.put(TDecodeHintType::FULL_CONTENT);
        hints.put(TDecodeHintType::QR_FINDER_GEOMETRY);
        hints.put(TDecodeHintType::DEFINED_CHARACTER_SETS);
    }
    return hints;
}

bool formatWanted(const ScanOptions& options, Format format) {
    return options.formats.empty() ||
           std::find(options.formats.begin(), options.formats.end(), format) != options.formats.end();
}

std::optional<Symbol> toSymbol(const TReadResult& result, const ScanOptions& options, const TSymbolDetails& details) {
    const std::optional<Format> format = fromBarcodeFormat(result.format());
    // A result whose format has no public counterpart is dropped before any other work.
    if (!format) return std::nullopt;
    Symbol symbol;
    symbol.format = *format;
    symbol.text = result.text();
    symbol.bytes = result.rawBytes();
    for (const TResultPoint& point : result.resultPoints()) symbol.points.push_back({point.x(), point.y()});
    // A first estimate from the points; the ORIENTATION metadata below takes precedence when
    // present.
    symbol.orientation = orientationFromPoints(symbol.format, symbol.points);
    // A Code 39 symbol that holds a pharmacy code with a valid check digit is that code, when wanted.
    if (symbol.format == Format::Code39) {
        // Code 32 is tried before PZN, and a match that the options do not want falls through to
        // the next. If neither applies the symbol stays Code 39. The format changes here, early,
        // because the GS1 step and the symbology identifier further down depend on it.
        if (std::optional<std::string> text = linear::code32Text(symbol.text);
            text && formatWanted(options, Format::Code32))
            symbol.format = Format::Code32, symbol.text = std::move(*text);
        else if (text = linear::pznText(symbol.text); text && formatWanted(options, Format::Pzn))
            symbol.format = Format::Pzn, symbol.text = std::move(*text);
    }
    if (const TResultMetaData* metadata = result.resultMetaData()) {
        // Brings any angle into 0 to 359. The 360 is added because % keeps the sign in C++: -90
        // becomes 270, and 450 becomes 90.
        if (const int32_t* orientation = metadata->getInteger(TResultMetadataType::ORIENTATION))
            symbol.orientation = ((*orientation % 360) + 360) % 360;
        if (const std::string* level = metadata->getString(TResultMetadataType::ERROR_CORRECTION_LEVEL))
            symbol.ecLevel = *level;
        if (const std::string* addon = metadata->getString(TResultMetadataType::UPC_EAN_EXTENSION))
            symbol.addon = *addon;
        if (const std::string* country = metadata->getString(TResultMetadataType::POSSIBLE_COUNTRY))
            symbol.country = *country;
        if (const int32_t* sequence = metadata->getInteger(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE))
            symbol.structuredAppendSequence = *sequence;
        if (const int32_t* parity = metadata->getInteger(TResultMetadataType::STRUCTURED_APPEND_PARITY))
            symbol.structuredAppendParity = *parity;
        // A QR code's sequence byte holds its position (high four bits) and the count less one.
        if (symbol.format == Format::QrCode && symbol.structuredAppendSequence >= 0) {
            // For example, a sequence byte of 0x12 gives index 1 and count 2 + 1 = 3, so the
            // second of three symbols, as the index starts at 0.
            symbol.structuredAppendIndex = (symbol.structuredAppendSequence >> 4) & 0x0F;
            symbol.structuredAppendCount = (symbol.structuredAppendSequence & 0x0F) + 1;
            symbol.structuredAppendId = std::to_string(symbol.structuredAppendParity);
        }
        // A Data Matrix's sequence codeword holds its position (high four bits) and 17 less the
        // count; its file id is two codewords 1..254, shown as three digits each ("001240").
        if (symbol.format == Format::DataMatrix && symbol.structuredAppendSequence >= 0) {
            symbol.structuredAppendIndex = (symbol.structuredAppendSequence >> 4) & 0x0F;
            // For example, 0x2E gives index 2 and count 17 - 14 = 3. Low bits of 0 would give 17,
            // which is out of range, so the count becomes 0.
            const int count = 17 - (symbol.structuredAppendSequence & 0x0F);
            symbol.structuredAppendCount = count >= 2 && count <= 16 ? count : 0;
            const int fileId = symbol.structuredAppendParity;
            // The high byte comes first: a file id of 496 is 1 * 256 + 240 and is written as "001"
            // and "240". The leading zeros keep the two parts apart.
            for (const int part : {(fileId >> 8) & 0xFF, fileId & 0xFF})
                for (const int digit : {part / 100, part / 10 % 10, part % 10})
                    symbol.structuredAppendId += static_cast<char>('0' + digit);
        }
        if (IByteSegments segments = metadata->getByteSegments(TResultMetadataType::BYTE_SEGMENTS))
            for (int i = 0; i < segments->count(); ++i) symbol.byteSegments.push_back((*segments)[i]);
        if (const std::string* values = metadata->getString(TResultMetadataType::UNKNOWN_ECIS)) {
            std::istringstream in(*values);
            // The values are numbers separated by white space; reading stops at the end or at the
            // first thing that is not a number.
            for (int value = 0; in >> value;) symbol.unknownEcis.push_back(value);
        }
    }
    // Must follow the format and text set above, since the DataBar case reads the element string
    // from symbol.text.
    if (const std::optional<std::string> elementString = gs1ElementString(symbol, result.resultMetaData())) {
        const TGs1Content content = parseGs1(*elementString);
        // The symbol counts as GS1 even when parsing reports an error; the elements and the error
        // text are both handed to the caller.
        symbol.gs1 = true;
        symbol.gs1Text = content.humanReadable();
        for (const TGs1Element& element : content.elements) symbol.gs1Elements.push_back({element.ai, element.value});
        symbol.gs1Error = content.error;
        // The FNC1s of a GS1-128 after the first one end fields: GS in the thorough scan's text, as
        // in the element string (the one-pass scan leaves them out; with the GS1 option they are in).
        if (symbol.format == Format::Code128 && options.mode == ScanMode::Thorough && !options.gs1)
            symbol.text = *elementString;
    }
    // What the reader told directly replaces the values worked out from metadata; a negative index
    // means it told nothing.
    if (details.structuredAppendIndex >= 0) {
        symbol.structuredAppendIndex = details.structuredAppendIndex;
        symbol.structuredAppendCount = details.structuredAppendCount;
        symbol.structuredAppendId = details.structuredAppendId;
    }
    // Only the presence of the entry counts, not its number.
    if (const TResultMetaData* metadata = result.resultMetaData())
        symbol.compositeUnread = metadata->getInteger(TResultMetadataType::COMPOSITE_LINKED) != nullptr;
    symbol.layers = details.layers;
    symbol.compact = details.compact;
    symbol.rune = details.rune;
    symbol.mode = details.mode;
    symbol.readerInit = details.readerInit || programsReader(symbol);
    // Comes last because it reads gs1, addon, mode and the final format.
    symbol.symbologyIdentifier = symbologyIdentifier(symbol, options);
    return symbol;
}

std::vector<Symbol> mergeSymbols(std::vector<Symbol> symbols) {
    std::vector<TGroup> groups;
    for (Symbol& symbol : symbols) {
        // The box is taken before the symbol may be moved into a group below.
        const TBox box = boxOf(symbol);
        bool merged = false;
        // The first matching group takes the sighting. Only its box is used: the group keeps the
        // symbol seen first, and the other fields of later sightings are lost, so the order of the
        // input matters.
        for (TGroup& group : groups) {
            if (group.symbol.format != symbol.format || group.symbol.text != symbol.text) continue;
            if (!group.box.touches(box, mergeMargin(group.box, box, symbol.format))) continue;
            group.box.add(box);
            merged = true;
            break;
        }
        if (!merged) groups.push_back({std::move(symbol), box});
    }
    // Growing boxes can join groups that first looked apart.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < groups.size() && !joined; ++i)
            for (size_t j = i + 1; j < groups.size() && !joined; ++j) {
                TGroup& a = groups[i];
                const TGroup& b = groups[j];
                if (a.symbol.format != b.symbol.format || a.symbol.text != b.symbol.text) continue;
                if (!a.box.touches(b.box, mergeMargin(a.box, b.box, a.symbol.format))) continue;
                a.box.add(b.box);
                // The later group goes, so the earliest sighting remains the one reported.
                groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
            }
    }

    // Top to bottom: the highest symbol left starts a row, and every symbol whose centre lies within
    // that symbol's height, or whose height holds its centre, joins the row, read left to right. A
    // symbol seen along one line has no height: a tenth of its length stands in for it.
    const auto centreY = [](const TGroup& g) { return (g.box.top + g.box.bottom) / 2; };
    // A single-line read 300 pixels wide reaches 30 pixels up and down; the floor of 4 pixels
    // serves very small symbols.
    const auto halfHeight = [](const TGroup& g) { return std::max({g.box.height() / 2, g.box.width() / 10, 4.0f}); };
    const auto holds = [&](const TGroup& band, float y) { return std::abs(y - centreY(band)) <= halfHeight(band); };
    // Rows are formed after this sort rather than by one comparison function, because sharing a
    // row is not transitive and a sort needs an order that is.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const TGroup& a, const TGroup& b) { return centreY(a) < centreY(b); });
    std::vector<Symbol> ordered;
    while (!groups.empty()) {
        std::vector<TGroup> row, rest;
        for (TGroup& g : groups) {
            // Symbols are compared with the row's first member only, so a slanting chain of
            // neighbours cannot pull the row ever further down. The first symbol always enters, so
            // each round shortens the list and the loop ends.
            if (row.empty() || holds(row.front(), centreY(g)) || holds(g, centreY(row.front())))
                row.push_back(std::move(g));
            else
                rest.push_back(std::move(g));
        }
        // The sum of both edges is twice the centre, which orders the same way without halving.
        std::stable_sort(row.begin(), row.end(), [](const TGroup& a, const TGroup& b) {
            return a.box.left + a.box.right < b.box.left + b.box.right;
        });
        for (TGroup& g : row) ordered.push_back(std::move(g.symbol));
        // The rest is still sorted by height, so its first symbol is again the highest one left.
        groups = std::move(rest);
    }
    return ordered;
}

void runJobs(const std::vector<std::function<void()>>& jobs, int threads) {
    // Each thread takes the next index with an atomic increment, so no job runs twice and a thread
    // that finishes early simply takes more.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::exception_ptr error;
    const auto work = [&] {
        // The failure flag is looked at before each job starts; jobs already running are left to
        // finish.
        for (size_t i = next++; i < jobs.size() && !failed; i = next++) {
            try {
                jobs[i]();
            } catch (...) {
                // An exception must not leave a helper thread, as that would end the program. The
                // lock makes sure that one error is kept when several jobs fail at once.
                const std::lock_guard lock(errorMutex);
                if (!error) error = std::current_exception();
                failed = true;
            }
        }
    };
    {
        // Declared in an inner block, after everything the threads share: leaving the block joins
        // them while those variables still exist.
        std::vector<std::jthread> helpers;
        // The calling thread counts as one worker: 3 jobs and 8 threads make 2 helpers, and a
        // thread count of 0 or less makes none. With no jobs the unsigned subtraction wraps round,
        // which is why the loop below tests for an empty list first.
        const size_t others = std::min(jobs.size(), static_cast<size_t>(std::max(threads, 1))) - 1;
        for (size_t t = 0; !jobs.empty() && t < others; ++t) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break; // no more threads to be had: the others do the work
            }
        }
        // The caller works through the same queue, so every job is reached even if no helper could
        // be started.
        work();
    } // the helpers are joined here
    // Read without the lock, since no other thread is left by now.
    if (error) std::rethrow_exception(error);
}

} // namespace barcode
