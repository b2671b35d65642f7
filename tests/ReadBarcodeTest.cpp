/*
 * Exercises the public scan function in its fast and its thorough mode on stored pictures. Fast
 * mode is held to the one-pass scan manager's answer, with each read reduced to a "format:text"
 * string so that results from the two interfaces can be compared. Thorough mode, the default, is
 * checked for reading several symbols, for its options, for threads inside one scan and for
 * several scans at once. Further tests cover padded rows, refused arguments, format names and
 * symbols that fast mode misses. Views only point at pixels, so each test keeps the buffer alive
 * until its scan is done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

#include "barcode/Common/Exceptions.h"
#include "barcode/ReadBarcode.h"
#include "barcode/OnePass/ScanManager.h"
#include "picture/Picture.h"
#include "picture/PictureLoader.h"

using namespace barcode;

namespace {

std::string dataPath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

// What the one-pass scan manager prints for a picture: the text and format, "error" or "".
std::string specifiedRead(const TBitmap& bitmap) {
    // A library error and a scan that finds nothing both become "", the value fastRead gives for
    // an empty list, so the two compare equal. Exceptions of other types pass through.
    try {
        TScanManager manager;
        auto result = manager.scan(bitmap);
        return result ? toString(result->format()) + ":" + result->text() : "";
    } catch (const EBarcodeError&) {
        return "";
    }
}

// Fast mode reports at most one symbol. The check does not stop the helper, so with more symbols
// the first is still returned and compared.
std::string fastRead(const ImageView& view) {
    ScanOptions options;
    options.mode = ScanMode::Fast;
    const std::vector<Symbol> symbols = scan(view, options);
    EXPECT_LE(symbols.size(), 1u);
    return symbols.empty() ? "" : std::string(formatName(symbols[0].format)) + ":" + symbols[0].text;
}

// The same picture in another pixel layout.
std::vector<uint8_t> relayout(const TBitmap& bitmap, PixelLayout layout) {
    std::vector<uint8_t> out;
    const size_t pixels = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height);
    for (size_t i = 0; i < pixels; ++i) {
        // The loaded picture is packed as blue, green, red, with three bytes a pixel and no
        // padding between rows.
        const uint8_t b = bitmap.pixels[3 * i], g = bitmap.pixels[3 * i + 1], r = bitmap.pixels[3 * i + 2];
        switch (layout) {
        // The weights add up to 16384, which is 2 to the power 14, so the shift brings the sum
        // back to 0..255: white stays 255 and a grey pixel keeps its value. Pure green gives 11721
        // * 255 >> 14 = 182.
        case PixelLayout::Grey: out.push_back(static_cast<uint8_t>((3482u * r + 11721u * g + 1181u * b) >> 14)); break;
        case PixelLayout::Rgb: out.insert(out.end(), {r, g, b}); break;
        case PixelLayout::Bgr: out.insert(out.end(), {b, g, r}); break;
        // Alpha is fully opaque, so the fourth byte must make no difference to the read.
        case PixelLayout::Rgba: out.insert(out.end(), {r, g, b, 255}); break;
        case PixelLayout::Bgra: out.insert(out.end(), {b, g, r, 255}); break;
        }
    }
    return out;
}

std::vector<std::string> fixturePictures() {
    std::vector<std::string> files;
    // Text and table files lie beside the pictures and are left out by extension. Other files that
    // do not load as pictures are skipped later by the caller.
    for (const char* folder : {"qr", "dm", "oned", "scan", "formats"})
        for (const auto& entry : std::filesystem::directory_iterator(dataPath(folder)))
            if (entry.path().extension() != ".txt" && entry.path().extension() != ".tsv")
                files.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes the order of the comparisons repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// The fast mode of the entry point is the one-pass scan: same symbol, same text, on every fixture
// and in every pixel layout.
TEST(ReadBarcode, FastModeAgreesWithTheScanManager) {
    // Empty answers on both sides count as agreement, so these two counters are needed to show
    // that enough pictures were loaded and enough of them really read.
    int compared = 0, read = 0;
    for (const std::string& file : fixturePictures()) {
        const std::optional<TBitmap> bitmap = loadPicture(file);
        if (!bitmap) continue;
        const std::string expected = specifiedRead(*bitmap);
        ++compared;
        read += expected.empty() ? 0 : 1;
        // The loader's own pixels are already in this layout and are passed on unchanged; the
        // other four layouts go through relayout.
        EXPECT_EQ(fastRead(ImageView(bitmap->pixels.data(), bitmap->width, bitmap->height, PixelLayout::Bgr)), expected)
            << file;
        for (PixelLayout layout : {PixelLayout::Grey, PixelLayout::Rgb, PixelLayout::Rgba, PixelLayout::Bgra}) {
            const std::vector<uint8_t> pixels = relayout(*bitmap, layout);
            EXPECT_EQ(fastRead(ImageView(pixels.data(), bitmap->width, bitmap->height, layout)), expected)
                << file << " layout " << static_cast<int>(layout);
        }
    }
    EXPECT_GT(compared, 40);
    EXPECT_GT(read, 30);
}

TEST(ReadBarcode, RowStrideAndAlpha) {
    const Image image = loadImage(dataPath("qr/dec_qr_v1_H.png"));
    // The row arithmetic below counts three bytes a pixel, so another layout must stop the test
    // here.
    ASSERT_EQ(image.layout, PixelLayout::Bgr);
    // Each row padded by 5 bytes of junk.
    const std::ptrdiff_t stride = image.width * 3 + 5;
    // The filler stays in the five bytes after each row. A scan that ignored the stride would slip
    // five bytes further with every row and see a sheared picture.
    std::vector<uint8_t> padded(static_cast<size_t>(stride) * static_cast<size_t>(image.height), 0x5a);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width * 3, image.width * 3,
                    padded.begin() + y * stride);
    ScanOptions options;
    options.mode = ScanMode::Fast;
    const auto packed = scan(image.view(), options);
    ASSERT_EQ(packed.size(), 1u);
    // The stride is given in bytes and covers the pixels and the padding of one row.
    const auto strided = scan(ImageView(padded.data(), image.width, image.height, PixelLayout::Bgr, stride), options);
    ASSERT_EQ(strided.size(), 1u);
    EXPECT_EQ(strided[0].text, packed[0].text);
}

TEST(ReadBarcode, RefusesViewsThatDoNotDescribeTheirPixels) {
    // There is just this one byte behind views that claim many more, so the scan must refuse them
    // before it reads pixels.
    const uint8_t pixel = 0;
    struct Case {
        ImageView view;
        ScanOptions options;
    };
    ScanOptions negativeMax;
    negativeMax.maxSymbols = -1;
    ScanOptions badAddon;
    // EAN add-ons have two or five digits, so three is no valid choice.
    badAddon.eanAddons = {3};
    ScanOptions noThread;
    noThread.threads = 0;
    // The views fail by null data, an empty or negative side, a side of 70000, 60000 * 60000 = 3.6
    // billion pixels, and a stride of 29 bytes where ten RGB pixels need 30. The last three cases
    // use a valid 1 by 1 view, so the error can come only from the options.
    for (const Case& c : std::vector<Case>{
             {ImageView(nullptr, 10, 10, PixelLayout::Grey), {}},
             {ImageView(&pixel, 0, 10, PixelLayout::Grey), {}},
             {ImageView(&pixel, 10, -1, PixelLayout::Grey), {}},
             {ImageView(&pixel, 70000, 1, PixelLayout::Grey), {}},
             {ImageView(&pixel, 60000, 60000, PixelLayout::Grey), {}},
             {ImageView(&pixel, 10, 10, PixelLayout::Rgb, 29), {}},
             {ImageView(&pixel, 1, 1, PixelLayout::Grey), negativeMax},
             {ImageView(&pixel, 1, 1, PixelLayout::Grey), badAddon},
             {ImageView(&pixel, 1, 1, PixelLayout::Grey), noThread},
         })
        EXPECT_THROW(scan(c.view, c.options), std::invalid_argument);
}

TEST(ReadBarcode, FormatNames) {
    struct Case {
        std::string name;
        std::optional<Format> format;
    };
    // Case, hyphens and underscores do not matter in these names. A mere beginning is not enough:
    // "pdf" gives no format, although "qr" is accepted as a short name.
    for (const Case& c : std::vector<Case>{{"QR_CODE", Format::QrCode},
                                           {"qr", Format::QrCode},
                                           {"DataMatrix", Format::DataMatrix},
                                           {"code-128", Format::Code128},
                                           {"EAN13", Format::Ean13},
                                           {"upc_e", Format::UpcE},
                                           {"itf", Format::Itf},
                                           {"PDF-417", Format::Pdf417},
                                           {"Micro_PDF417", Format::MicroPdf417},
                                           {"MAXI_CODE", Format::MaxiCode},
                                           {"aztec", Format::Aztec},
                                           {"pdf", std::nullopt},
                                           {"", std::nullopt}})
        EXPECT_EQ(parseFormat(c.name), c.format) << c.name;
    // Each name the library prints must parse back to the format it came from.
    for (Format format : allFormats()) EXPECT_EQ(parseFormat(formatName(format)), format);
}

// Scans on four threads at once read what one scan at a time reads.
TEST(ReadBarcode, ConcurrentScansDoNotInterfere) {
    const std::vector<std::string> files = {dataPath("qr/dec_qr_v1_H.png"), dataPath("dm/dm_c40_52x52.png"),
                                            dataPath("thorough/qr_and_ean13.png"), dataPath("oned/c128_setB.png")};
    // Pictures and expected texts are completed one scan at a time before the first thread starts,
    // and the threads only read them.
    std::vector<Image> images;
    std::vector<std::vector<std::string>> expected;
    const auto texts = [](const std::vector<Symbol>& symbols) {
        std::vector<std::string> out;
        out.reserve(symbols.size());
        for (const Symbol& s : symbols) out.push_back(std::string(formatName(s.format)) + ":" + s.text);
        return out;
    };
    for (const std::string& file : files) {
        images.push_back(loadImage(file));
        expected.push_back(texts(scan(images.back().view())));
        EXPECT_FALSE(expected.back().empty()) << file;
    }
    // Futures from std::async wait in their destructor. Declared last, they are destroyed first,
    // while the pictures and expected texts they use by reference still exist.
    std::vector<std::future<bool>> runs;
    for (size_t t = 0; t < 4; ++t)
        runs.push_back(std::async(std::launch::async, [&, t] {
            bool same = true;
            for (int round = 0; round < 3; ++round) {
                // Each thread starts on another picture and moves on by one: thread 3 scans
                // pictures 3, 0 and 1. In this way different kinds of symbols are read side by
                // side.
                const size_t i = (t + static_cast<size_t>(round)) % images.size();
                // After a first mismatch the thread makes no further scans, and the false result
                // is kept.
                same = same && texts(scan(images[i].view())) == expected[i];
            }
            return same;
        }));
    // get waits for the thread and rethrows an exception that ended it, so a throwing scan fails
    // the test as well.
    for (auto& run : runs) EXPECT_TRUE(run.get());
}

// A thorough scan shared out among threads gives exactly what it gives on one: the same symbols,
// places and angles, in the same order.
TEST(ReadBarcode, ThreadsDoNotChangeTheResult) {
    // Joins format, text, orientation and all points in the order reported, so a change of order
    // alone makes the strings differ. Coordinates are printed with six decimals, which hides
    // smaller differences.
    const auto describe = [](const std::vector<Symbol>& symbols) {
        std::string out;
        for (const Symbol& s : symbols) {
            out += std::string(formatName(s.format)) + ":" + s.text + "@" + std::to_string(s.orientation);
            for (const Point& p : s.points) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
            out += "\n";
        }
        return out;
    };
    for (const std::string file :
         {"thorough/qr_and_ean13.png", "thorough/qr_and_ean13_inverted.png", "lines/ean13_rot30.png",
          "lines/code128_two.png", "matrices/several.png", "matrices/dm_tiny.png", "matrices/dm_pin_noisy.jpg"}) {
        const Image image = loadImage(dataPath(file));
        // Both start from the default options and differ only in the thread count set next.
        ScanOptions one, two;
        two.threads = 2;
        const std::string alone = describe(scan(image.view(), one));
        // Without this check two scans that both find nothing would pass as equal.
        EXPECT_FALSE(alone.empty()) << file;
        EXPECT_EQ(describe(scan(image.view(), two)), alone) << file;
    }
}

// A picture with a QR code above an EAN-13 gives both, top to bottom, dark on light or light on dark;
// the options restrict and limit what is reported.
TEST(ReadBarcode, ThoroughModeReadsEverySymbol) {
    // An empty format list means no restriction and a maximum of 0 means no limit, as the first
    // two cases show by expecting both symbols.
    struct Case {
        std::string file;
        std::vector<Format> formats;
        int maxSymbols;
        std::vector<std::string> expected;
    };
    const std::string qr = "QR_CODE:two kinds", ean = "EAN_13:5012345678900";
    for (const Case& c : std::vector<Case>{
             {"thorough/qr_and_ean13.png", {}, 0, {qr, ean}},
             {"thorough/qr_and_ean13_inverted.png", {}, 0, {qr, ean}},
             {"thorough/qr_and_ean13.png", {Format::Ean13}, 0, {ean}},
             {"thorough/qr_and_ean13.png", {Format::Code128, Format::QrCode}, 0, {qr}},
         }) {
        ScanOptions options;
        options.formats = c.formats;
        options.maxSymbols = c.maxSymbols;
        std::vector<std::string> got;
        // The loaded picture is a temporary that lasts until scan has returned; the loop then runs
        // over the returned list alone.
        for (const Symbol& symbol : scan(loadImage(dataPath(c.file)).view(), options))
            got.push_back(std::string(formatName(symbol.format)) + ":" + symbol.text);
        EXPECT_EQ(got, c.expected) << c.file;
    }
    ScanOptions first;
    first.maxSymbols = 1;
    const std::vector<Symbol> one = scan(loadImage(dataPath("thorough/qr_and_ean13.png")).view(), first);
    ASSERT_EQ(one.size(), 1u);
    // With a limit of one, either symbol may be the one reported, so the test does not fix which.
    EXPECT_TRUE(one[0].format == Format::QrCode || one[0].format == Format::Ean13);
    ScanOptions fast;
    fast.mode = ScanMode::Fast;
    // Light symbols on a dark ground are read by thorough mode only; fast mode finds nothing in
    // the same picture that gave two symbols above.
    EXPECT_TRUE(scan(loadImage(dataPath("thorough/qr_and_ean13_inverted.png")).view(), fast).empty());
}

// Symbols that program the reader are read like any other and marked; others are not marked.
// Small symbols exported with no margin, at one or two pixels a module (PDF417 at four): the
// thorough scan reads them as if printed with their quiet zone, and gives points in the picture's
// own pixels.
TEST(ReadBarcode, TightExportsOfMatrixSymbols) {
    struct Case {
        std::string file;
        Format format;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {"thorough/tight_datamatrix_0_s0p5_m0.png", Format::DataMatrix, "Lot 952548 exp 1454"},
             {"thorough/tight_microqr_1_s1_m0.png", Format::MicroQr, "67569"},
             {"thorough/tight_pdf417_0_s2_m0.png", Format::Pdf417, "Lot 952548 exp 1454"},
             {"thorough/tight_rmqr_0_s0p5_m0.png", Format::Rmqr, "124720"},
             {"thorough/tight_micropdf417_0_s0p5_m0.png", Format::MicroPdf417, "Lot 952548 exp 1454"},
         }) {
        const Image image = loadImage(dataPath(c.file));
        const std::vector<Symbol> symbols = scan(image.view());
        // Exactly one symbol: reading the same one twice, for instance at two scales, would fail
        // here.
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].format, c.format) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file;
        // One pixel of tolerance is allowed around the picture. Points left in the coordinates of
        // an enlarged or padded working copy could fall outside these bounds.
        for (const Point& p : symbols[0].points) {
            EXPECT_GE(p.x, -1.0f) << c.file;
            EXPECT_LE(p.x, static_cast<float>(image.view().width) + 1.0f) << c.file;
            EXPECT_GE(p.y, -1.0f) << c.file;
            EXPECT_LE(p.y, static_cast<float>(image.view().height) + 1.0f) << c.file;
        }
    }
}

TEST(ReadBarcode, ReaderInitialisationSymbolsAreMarked) {
    struct Case {
        std::string file;
        Format format;
        std::string text;
        bool readerInit;
    };
    // The last two cases are ordinary symbols and act as a control: a flag that was set for every
    // symbol would fail on them.
    for (const Case& c : std::vector<Case>{
             {"thorough/init_dm.png", Format::DataMatrix, "CFG=1", true},
             {"thorough/init_pdf417.png", Format::Pdf417, "PROGRAM 42", true},
             {"thorough/init_micropdf417.png", Format::MicroPdf417, "SET 7", true},
             {"thorough/init_aztec.png", Format::Aztec, "INIT 9", true}, // compact, one layer
             {"thorough/init_aztec_full.png", Format::Aztec,
              "long init long init long init long init long init long init long init long init long init long init "
              "long init long init ",
              true},
             {"gs1/plain_dm.png", Format::DataMatrix, "Plain 123", false},
             {"pdf417/numeric.png", Format::Pdf417, "14383962558175967688198268070075448628227817", false},
         }) {
        const std::vector<Symbol> symbols = scan(loadImage(dataPath(c.file)).view());
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].format, c.format) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file;
        EXPECT_EQ(symbols[0].readerInit, c.readerInit) << c.file;
    }
}

// A version 3 QR code whose data hold a finder-like pattern where the bottom-left one could be: the
// one pass takes the decoy and reads nothing, the thorough scan finds the real pattern and reads it.
TEST(ReadBarcode, ThoroughModeLooksPastADecoyFinderPattern) {
    const Image image = loadImage(dataPath("thorough/qr_decoy_finder.png"));
    // The default options select thorough mode, so the two scans of this one picture differ only
    // in mode.
    const std::vector<Symbol> symbols = scan(image.view());
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].format, Format::QrCode);
    EXPECT_EQ(symbols[0].text, "930111186264082234631887804914410019873795232511320685");
    ScanOptions fast;
    fast.mode = ScanMode::Fast;
    // The empty fast result shows that the decoy really misleads the one pass; without it the
    // thorough read above would prove little.
    EXPECT_TRUE(scan(image.view(), fast).empty());
}
