#pragma once
// The library's public entry point: read every barcode in a picture held by the caller.
//
//     barcode::ScanOptions options;
//     options.formats = {barcode::Format::QrCode, barcode::Format::Ean13};
//     for (const barcode::Symbol& symbol : barcode::scan(view, options))
//         std::cout << barcode::formatName(symbol.format) << ": " << symbol.text << '\n';
//
// `scan` is thread-safe: every call builds its own pipeline, and nothing is shared between calls.
// Errors a caller can act on (an image view that does not describe its pixels, a bad option) are
// std::invalid_argument; a scan that runs past its timeout raises ScanTimeout. A picture without
// a symbol gives an empty list.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace barcode {

enum class Format : uint8_t {
    QrCode,
    DataMatrix,
    Code128,
    Code93,
    Code39,
    Itf,
    Ean13,
    Ean8,
    UpcA,
    UpcE,
    Codabar,
    DataBar,         // GS1 DataBar omnidirectional, truncated, stacked and stacked omnidirectional
    DataBarLimited,  // GS1 DataBar Limited
    DataBarExpanded, // GS1 DataBar Expanded and Expanded Stacked
    MicroQr,
    Rmqr,   // rectangular Micro QR
    Pdf417, // PDF417 and compact (truncated) PDF417
    MicroPdf417,
    Aztec, // Aztec Code and Aztec runes
    MaxiCode,
    Gs1Composite, // a linear GS1 symbol with its CC-A, CC-B or CC-C component, as one symbol
    DotCode,
    HanXin,
    GridMatrix,
    CodeOne,
    CodablockF,
    Code16K,
    Code49,
    UspsImb, // USPS Intelligent Mail
    Postnet,
    Planet,
    Rm4scc, // Royal Mail 4-state
    Kix,    // Dutch KIX
    AustraliaPost,
    JapanPost,
    KoreaPost,
    Code11,
    MsiPlessey,
    Pharmacode, // one-track
    Telepen,    // Telepen and Telepen numeric
    Industrial2of5,
    Matrix2of5,
    Iata2of5,
    Datalogic2of5,
    Code32, // Italian pharmacy code
    Pzn,    // German pharmacy code
    ChannelCode,
};

// Every format, in the order above.
const std::vector<Format>& allFormats();
// The library's name of a format: "QR_CODE", "DATA_MATRIX", "CODE_128", "EAN_13", ...
std::string_view formatName(Format format);
// A format from its name, ignoring case, '_' and '-': "QR_CODE", "qr", "qrcode", "datamatrix",
// "code128", "ean13", "upc-a", ... Empty when the name is unknown.
std::optional<Format> parseFormat(std::string_view name);

enum class PixelLayout : uint8_t { Grey, Rgb, Bgr, Rgba, Bgra };
int bytesPerPixel(PixelLayout layout);

// A view over pixels the caller owns; nothing is copied until the scan reads them. Rows are
// `rowStride` bytes apart (0: packed rows of width * bytesPerPixel bytes). Alpha is laid over white.
struct ImageView {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::Grey;
    std::ptrdiff_t rowStride = 0;

    ImageView() = default;
    ImageView(const uint8_t* data, int width, int height, PixelLayout layout, std::ptrdiff_t rowStride = 0)
        : data(data), width(width), height(height), layout(layout), rowStride(rowStride) {}
};

// A picture that owns its pixels, as the picture loader returns it.
struct Image {
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::Grey;
    std::vector<uint8_t> pixels; // packed rows

    ImageView view() const { return {pixels.data(), width, height, layout}; }
};

enum class ScanMode : uint8_t {
    Fast,     // one pass over horizontal rows and the black-and-white picture, as `readbarcode` does
    Thorough, // the fast pass, then scan lines at every angle, scaled and inverted pictures, every symbol
};

struct ScanOptions {
    std::vector<Format> formats; // empty: every format
    ScanMode mode = ScanMode::Thorough;
    // Light symbols on a dark ground. Unset: tried in thorough mode, not in fast mode.
    std::optional<bool> inverted;
    bool pure = false;             // the picture holds one unrotated symbol and its quiet zone only
    std::string characterSet;      // of bytes without an ECI; empty: ISO-8859-1 (see README), fast mode: guessed
    int maxSymbols = 0;            // 0: every symbol in the picture; 1: stop at the first one found
    bool code39CheckDigit = false; // Code 39: the last character is a mod-43 check digit, verified and removed
    bool code39Extended = false;   // Code 39: full-ASCII pairs
    bool codabarStartStop = true;  // Codabar: the text keeps its start and stop characters (A-D)
    bool gs1 = false;              // content follows GS1 rules (FNC1 in first position)
    std::vector<int> eanAddons;    // UPC/EAN must carry an add-on of one of these lengths (2, 5); empty: optional
    std::vector<int> itfLengths;   // ITF lengths accepted; empty: the default ones
    // The fewest characters a Code 39 (or data characters a Codabar) read must have: shorter ones
    // are met by chance in regular patterns. 1 reads every length.
    int minLength = 3;
    std::chrono::milliseconds timeout{0}; // 0: no limit
    // Thorough mode with every symbol asked for: at 2 or more, the one- and two-dimensional stages
    // run at once on two threads. 1: everything runs on the calling thread.
    int threads = 1;
};

struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
};

// One field of GS1 content: its application identifier and its value, "01" and "09506000134352".
struct Gs1Element {
    std::string ai;
    std::string value;
    bool operator==(const Gs1Element&) const = default;
};

struct Symbol {
    Format format = Format::QrCode;
    std::string text;           // UTF-8
    std::vector<uint8_t> bytes; // raw codewords or bytes of the symbol, when the format has them
    // Where the symbol was located, in picture coordinates: the corners of a Data Matrix, the
    // finder (and alignment) pattern centres of a QR code, the two ends of a one-dimensional read.
    std::vector<Point> points;
    int orientation = 0;                            // degrees the symbol is turned clockwise from upright, 0..359
    std::string ecLevel;                            // error-correction level, when the format has one
    std::string symbologyIdentifier;                // "]Q1", "]d1", "]C0", "]E0", ...
    std::string addon;                              // UPC/EAN 2- or 5-digit add-on
    std::string country;                            // UPC/EAN: country of the GS1 prefix, when known
    std::vector<std::vector<uint8_t>> byteSegments; // byte-mode segments of a QR code or Data Matrix
    int structuredAppendSequence = -1;              // -1 when not part of a structured append
    int structuredAppendParity = -1;
    // A symbol of a message spread over several symbols (structured append, Macro PDF417): its
    // place from 0, the number of symbols when the symbol says it (else 0), and the message's id.
    int structuredAppendIndex = -1; // -1 when not part of one
    int structuredAppendCount = 0;
    std::string structuredAppendId;
    int layers = 0;       // Aztec: data layers around the bullseye (0 for a rune)
    bool compact = false; // compact Aztec, compact (truncated) PDF417
    bool rune = false;    // Aztec rune: the text is the rune's value, 0 to 255
    int mode = 0;         // MaxiCode: the symbol's mode, 2 to 6
    // A symbol that programs the reader rather than carrying data for the host (Aztec, Data Matrix,
    // PDF417, MicroPDF417): its text is the programming data.
    bool readerInit = false;
    // GS1 content (FNC1 in first position, or a symbology that always carries it): the text is the
    // element string with GS separators; gs1Text is its human-readable form "(01)09506000134352(10)AB".
    bool gs1 = false;
    std::string gs1Text;
    std::vector<Gs1Element> gs1Elements;
    std::string gs1Error; // what is wrong with the content (a check digit, a date), empty when sound
    // ECI designators of the content that name no character set: the bytes after one are in the
    // text one character a byte (ISO-8859-1), and are also in `bytes`. Empty for most symbols.
    std::vector<int> unknownEcis;
    // A linear GS1 symbol (DataBar) whose linkage flag says that a composite component lies above
    // it, which could not be read: the symbol is the linear component alone.
    bool compositeUnread = false;
};

class ScanTimeout : public std::runtime_error {
public:
    ScanTimeout() : std::runtime_error("the scan ran past its time limit") {}
};

// Every symbol found, top to bottom then left to right; at most options.maxSymbols when set.
std::vector<Symbol> scan(const ImageView& image, const ScanOptions& options = {});

} // namespace barcode
