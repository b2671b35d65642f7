#include "barcode/ReadBarcode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <limits>

#include "barcode/Common/Exceptions.h"
#include "barcode/Model/GreyImage.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "barcode/OnePass/ScanManager.h"
#include "barcode/LineScan/LineScan.h"
#include "barcode/MatrixScan/MatrixScan.h"
#include "barcode/Registry/Readers.h"
#include "barcode/Thorough/Composites.h"
#include "barcode/Thorough/Stages.h"

namespace barcode {

namespace {

struct TFormatName {
    Format format;
    std::string_view name;   // the library's name
    std::string_view short_; // lower case, without separators
};

constexpr std::array<TFormatName, 47> FORMAT_NAMES = {{
    {Format::QrCode, "QR_CODE", "qrcode"},
    {Format::DataMatrix, "DATA_MATRIX", "datamatrix"},
    {Format::Code128, "CODE_128", "code128"},
    {Format::Code93, "CODE_93", "code93"},
    {Format::Code39, "CODE_39", "code39"},
    {Format::Itf, "ITF", "itf"},
    {Format::Ean13, "EAN_13", "ean13"},
    {Format::Ean8, "EAN_8", "ean8"},
    {Format::UpcA, "UPC_A", "upca"},
    {Format::UpcE, "UPC_E", "upce"},
    {Format::Codabar, "CODABAR", "codabar"},
    {Format::DataBar, "DATABAR", "databar"},
    {Format::DataBarLimited, "DATABAR_LIMITED", "databarlimited"},
    {Format::DataBarExpanded, "DATABAR_EXPANDED", "databarexpanded"},
    {Format::MicroQr, "MICRO_QR", "microqr"},
    {Format::Rmqr, "RMQR", "rmqr"},
    {Format::Pdf417, "PDF417", "pdf417"},
    {Format::MicroPdf417, "MICRO_PDF417", "micropdf417"},
    {Format::Aztec, "AZTEC", "aztec"},
    {Format::MaxiCode, "MAXICODE", "maxicode"},
    {Format::Gs1Composite, "GS1_COMPOSITE", "gs1composite"},
    {Format::DotCode, "DOTCODE", "dotcode"},
    {Format::HanXin, "HAN_XIN", "hanxin"},
    {Format::GridMatrix, "GRID_MATRIX", "gridmatrix"},
    {Format::CodeOne, "CODE_ONE", "codeone"},
    {Format::CodablockF, "CODABLOCK_F", "codablockf"},
    {Format::Code16K, "CODE_16K", "code16k"},
    {Format::Code49, "CODE_49", "code49"},
    {Format::UspsImb, "USPS_IMB", "uspsimb"},
    {Format::Postnet, "POSTNET", "postnet"},
    {Format::Planet, "PLANET", "planet"},
    {Format::Rm4scc, "RM4SCC", "rm4scc"},
    {Format::Kix, "KIX", "kix"},
    {Format::AustraliaPost, "AUSTRALIA_POST", "australiapost"},
    {Format::JapanPost, "JAPAN_POST", "japanpost"},
    {Format::KoreaPost, "KOREA_POST", "koreapost"},
    {Format::Code11, "CODE_11", "code11"},
    {Format::MsiPlessey, "MSI_PLESSEY", "msiplessey"},
    {Format::Pharmacode, "PHARMACODE", "pharmacode"},
    {Format::Telepen, "TELEPEN", "telepen"},
    {Format::Industrial2of5, "INDUSTRIAL_2_OF_5", "industrial2of5"},
    {Format::Matrix2of5, "MATRIX_2_OF_5", "matrix2of5"},
    {Format::Iata2of5, "IATA_2_OF_5", "iata2of5"},
    {Format::Datalogic2of5, "DATALOGIC_2_OF_5", "datalogic2of5"},
    {Format::Code32, "CODE_32", "code32"},
    {Format::Pzn, "PZN", "pzn"},
    {Format::ChannelCode, "CHANNEL_CODE", "channelcode"},
}};

// An alpha pixel's grey level: its colour laid over white, then weighed as every colour pixel is,
// so that a view over a loaded picture reads exactly as the picture itself.
uint8_t greyOverWhite(unsigned r, unsigned g, unsigned b, unsigned alpha) {
    return greyLevel(blendOverWhite(r, alpha), blendOverWhite(g, alpha), blendOverWhite(b, alpha));
}

void checkView(const ImageView& image) {
    if (image.data == nullptr) throw std::invalid_argument("image has no pixels");
    if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("image width and height must be positive");
    if (image.width > MAX_PICTURE_SIDE || image.height > MAX_PICTURE_SIDE ||
        static_cast<int64_t>(image.width) * image.height > MAX_PICTURE_PIXELS)
        throw std::invalid_argument("image is too large");
    const long long packed = static_cast<long long>(image.width) * bytesPerPixel(image.layout);
    if (image.rowStride != 0 && image.rowStride < packed)
        throw std::invalid_argument("image row stride is shorter than a row");
}

TGreyPicture greyPicture(const ImageView& image) {
    const int bpp = bytesPerPixel(image.layout);
    const std::ptrdiff_t stride =
        image.rowStride != 0 ? image.rowStride : static_cast<std::ptrdiff_t>(image.width) * bpp;
    const size_t width = static_cast<size_t>(image.width);
    std::vector<uint8_t> grey(width * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* in = image.data + static_cast<std::ptrdiff_t>(y) * stride;
        uint8_t* out = grey.data() + static_cast<size_t>(y) * width;
        switch (image.layout) {
        case PixelLayout::Grey: std::copy(in, in + width, out); break;
        case PixelLayout::Rgb:
            for (size_t x = 0; x < width; ++x, in += 3) out[x] = greyLevel(in[0], in[1], in[2]);
            break;
        case PixelLayout::Bgr:
            for (size_t x = 0; x < width; ++x, in += 3) out[x] = greyLevel(in[2], in[1], in[0]);
            break;
        case PixelLayout::Rgba:
            for (size_t x = 0; x < width; ++x, in += 4) out[x] = greyOverWhite(in[0], in[1], in[2], in[3]);
            break;
        case PixelLayout::Bgra:
            for (size_t x = 0; x < width; ++x, in += 4) out[x] = greyOverWhite(in[2], in[1], in[0], in[3]);
            break;
        }
    }
    TGreyPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.source = TRGBLuminanceSource::fromLuminances(std::move(grey), image.width, image.height);
    return picture;
}

// The fast pass: the scan manager's one pass, with the options' hints.
// The formats of `options` that `readbarcode`'s one-pass scan reads (first) and those only the added
// readers read (second). An empty list of formats wants all of both, and stays empty for the first,
// so that the one-pass scan tries its readers in its own order.
std::pair<ScanOptions, ScanOptions> splitByReader(const ScanOptions& options) {
    std::pair<ScanOptions, ScanOptions> split{options, options};
    split.second.formats.clear();
    for (Format format : allFormats())
        if (readOnlyByAddedReaders(format) && formatWanted(options, format)) split.second.formats.push_back(format);
    if (!options.formats.empty())
        std::erase_if(split.first.formats, [](Format format) { return readOnlyByAddedReaders(format); });
    return split;
}

std::vector<Symbol> scanFast(const TGreyPicture& picture, const ScanOptions& options, bool tryInverted,
                             const TDeadline& deadline) {
    const auto [model, added] = splitByReader(options);
    std::vector<Symbol> symbols;
    if (options.formats.empty() || !model.formats.empty()) {
        auto hints = std::make_unique<THints>(hintsFor(model));
        if (tryInverted) hints->put(TDecodeHintType::ENABLE_INVERSION);
        TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
        if (auto result = manager.scan(picture.source)) {
            if (std::optional<Symbol> symbol = toSymbol(*result, options);
                symbol && formatWanted(options, symbol->format))
                symbols.push_back(std::move(*symbol));
        }
    }
    if (!symbols.empty() || added.formats.empty()) return symbols;
    // The other formats: one look at the black-and-white picture, then the rows.
    symbols = scanMatricesOnce(picture, added, deadline);
    if (symbols.empty()) symbols = scanLinesAcross(picture, added, deadline);
    if (symbols.size() > 1) symbols.resize(1);
    return symbols;
}

void checkOptions(const ScanOptions& options) {
    if (options.maxSymbols < 0) throw std::invalid_argument("maxSymbols must not be negative");
    if (options.timeout.count() < 0) throw std::invalid_argument("timeout must not be negative");
    if (options.threads < 1) throw std::invalid_argument("threads must be at least 1");
    for (int length : options.eanAddons)
        if (length != 2 && length != 5) throw std::invalid_argument("EAN add-on lengths are 2 and 5");
    for (int length : options.itfLengths)
        if (length <= 0) throw std::invalid_argument("ITF lengths must be positive");
    if (options.minLength < 1 || options.minLength > 80)
        throw std::invalid_argument("minLength must be between 1 and 80");
}

// The thorough scan: the fast pass's matrix readers, the matrix stage and the line stage.
std::vector<Symbol> scanThorough(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline) {
    std::vector<Symbol> found;
    const auto enough = [&] {
        return options.maxSymbols > 0 && static_cast<int>(mergeSymbols(found).size()) >= options.maxSymbols;
    };
    // The fast pass reads two-dimensional symbols, which carry their own error correction. A
    // one-dimensional read of a single row is not sure enough here: the line scan below reads those
    // along many lines and reports only what a second line confirms.
    const auto fastMatrixPass = [&] {
        ScanOptions matrixOptions = options;
        matrixOptions.formats.clear();
        for (Format format : {Format::QrCode, Format::DataMatrix})
            if (formatWanted(options, format)) matrixOptions.formats.push_back(format);
        if (!matrixOptions.formats.empty()) {
            try {
                return scanFast(picture, matrixOptions, false, deadline);
            } catch (const EBarcodeError&) {
                // One bad candidate does not end the thorough scan; the stages below look again.
            }
        }
        return std::vector<Symbol>{};
    };
    if (options.threads > 1 && options.maxSymbols == 0) {
        // Every symbol asked for: nothing found by one stage spares the other, so the fast pass, the
        // looks of the matrix stage and the parts of the line stage are shared out among the
        // threads. The result is the same as one after the other.
        const std::array<std::unique_ptr<TScanStage>, 2> stages{matrixStage(picture, options, deadline),
                                                                lineStage(picture, options, deadline)};
        std::vector<std::function<void()>> jobs{[&] { found = fastMatrixPass(); }};
        for (const auto& stage : stages)
            for (int part = 0; part < stage->parts(); ++part) jobs.emplace_back([&stage, part] { stage->run(part); });
        runJobs(jobs, options.threads);
        for (const auto& stage : stages) {
            std::vector<Symbol> read = stage->finish();
            found.insert(found.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        }
    } else {
        found = fastMatrixPass();
        if (!enough()) {
            deadline.check();
            std::vector<Symbol> matrices = scanMatrices(picture, options, deadline);
            found.insert(found.end(), std::make_move_iterator(matrices.begin()),
                         std::make_move_iterator(matrices.end()));
        }
        if (!enough()) {
            deadline.check();
            std::vector<Symbol> lines = scanLines(picture, options, deadline);
            found.insert(found.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        }
    }
    deadline.check();
    found = readComposites(picture, options, deadline, std::move(found));
    std::vector<Symbol> symbols = mergeSymbols(dropReadsInsideMatrices(std::move(found)));
    if (options.maxSymbols > 0 && static_cast<int>(symbols.size()) > options.maxSymbols)
        symbols.resize(static_cast<size_t>(options.maxSymbols));
    return symbols;
}

// A picture no larger than this may be one symbol as an encoder exports it, with no margin.
constexpr int EXPORT_SIDE = 700;

// The thorough scan again on a copy of a small picture with a light margin, enlarged when it is
// tiny: a symbol exported with no margin, at a pixel or two a module, gets the quiet zone its
// finders need and modules the samplers can hit. Points are given in the picture's own pixels.
std::vector<Symbol> scanWithMargin(const TGreyPicture& picture, const ScanOptions& options, const TDeadline& deadline) {
    const int side = std::max(picture.width, picture.height);
    if (side < 1) return {};
    const int scale = std::clamp(240 / side, 1, 4);
    const int pad = 16 * scale;
    const int width = picture.width * scale + 2 * pad, height = picture.height * scale + 2 * pad;
    std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    const uint8_t* in = picture.pixels();
    for (int y = 0; y < picture.height * scale; ++y) {
        const uint8_t* row = in + static_cast<size_t>(y / scale) * static_cast<size_t>(picture.width);
        uint8_t* out = grey.data() + static_cast<size_t>(y + pad) * static_cast<size_t>(width) + pad;
        for (int x = 0; x < picture.width * scale; ++x) out[x] = row[x / scale];
    }
    TGreyPicture framed;
    framed.width = width;
    framed.height = height;
    framed.source = TRGBLuminanceSource::fromLuminances(std::move(grey), width, height);
    std::vector<Symbol> symbols = scanThorough(framed, options, deadline);
    // The margin is no quiet zone of the picture's own: an ITF that reached the edge was judged
    // there already (a part of a longer ITF looks like a whole one).
    std::erase_if(symbols, [](const Symbol& symbol) { return symbol.format == Format::Itf; });
    for (Symbol& symbol : symbols)
        for (Point& p : symbol.points) {
            p.x = (p.x - static_cast<float>(pad)) / static_cast<float>(scale);
            p.y = (p.y - static_cast<float>(pad)) / static_cast<float>(scale);
        }
    return symbols;
}

} // namespace

const std::vector<Format>& allFormats() {
    static const std::vector<Format> formats = [] {
        std::vector<Format> all;
        all.reserve(FORMAT_NAMES.size());
        for (const TFormatName& entry : FORMAT_NAMES) all.push_back(entry.format);
        return all;
    }();
    return formats;
}

std::string_view formatName(Format format) {
    for (const TFormatName& entry : FORMAT_NAMES)
        if (entry.format == format) return entry.name;
    return "UNKNOWN";
}

std::optional<Format> parseFormat(std::string_view name) {
    std::string folded;
    for (char c : name)
        if (c != '_' && c != '-') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (folded == "qr") return Format::QrCode;
    for (const TFormatName& entry : FORMAT_NAMES)
        if (entry.short_ == folded) return entry.format;
    return std::nullopt;
}

int bytesPerPixel(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Grey: return 1;
    case PixelLayout::Rgb:
    case PixelLayout::Bgr: return 3;
    case PixelLayout::Rgba:
    case PixelLayout::Bgra: return 4;
    }
    return 1;
}

std::vector<Symbol> scan(const ImageView& image, const ScanOptions& options) {
    checkView(image);
    checkOptions(options);
    const TDeadline deadline(options.timeout);
    const TGreyPicture picture = greyPicture(image);

    if (options.mode == ScanMode::Fast) {
        try {
            return scanFast(picture, options, options.inverted.value_or(false), deadline);
        } catch (const EBarcodeError&) {
            // A malformed symbol ends the one-pass scan with nothing, as it does in `readbarcode`.
            return {};
        }
    }

    // A composite symbol is read through its linear component: those formats are read too, and
    // reported only when asked for.
    if (!options.formats.empty() && formatWanted(options, Format::Gs1Composite) &&
        std::any_of(allFormats().begin(), allFormats().end(),
                    [&](Format f) { return isCompositeLinear(f) && !formatWanted(options, f); })) {
        ScanOptions extended = options;
        extended.maxSymbols = 0;
        for (Format f : allFormats())
            if (isCompositeLinear(f) && !formatWanted(options, f)) extended.formats.push_back(f);
        std::vector<Symbol> symbols = scan(image, extended);
        std::erase_if(symbols, [&](const Symbol& s) { return !formatWanted(options, s.format); });
        if (options.maxSymbols > 0 && static_cast<int>(symbols.size()) > options.maxSymbols)
            symbols.resize(static_cast<size_t>(options.maxSymbols));
        return symbols;
    }

    std::vector<Symbol> symbols = scanThorough(picture, options, deadline);
    if (symbols.empty() && std::max(picture.width, picture.height) <= EXPORT_SIDE)
        symbols = scanWithMargin(picture, options, deadline);
    return symbols;
}

} // namespace barcode
