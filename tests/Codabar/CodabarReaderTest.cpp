// The Codabar reader on rows built from element widths (start and stop characters, wide/narrow
// ratios, gaps, quiet zones and the refusals that keep chance patterns out), and on pictures
// through the public entry point.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/Codabar/CodabarReader.h"
#include "barcode/Common/BitArray.h"
#include "barcode/Model/DecodeHintType.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

namespace barcode {
namespace {

// The narrow (n) and wide (w) elements of each character, bar first, as zint draws them; written
// out here rather than taken from the reader's table.
std::string_view elementsOf(char c) {
    switch (c) {
    case '0': return "nnnnnww";
    case '1': return "nnnnwwn";
    case '2': return "nnnwnnw";
    case '3': return "wwnnnnn";
    case '4': return "nnwnnwn";
    case '5': return "wnnnnwn";
    case '6': return "nwnnnnw";
    case '7': return "nwnnwnn";
    case '8': return "nwwnnnn";
    case '9': return "wnnwnnn";
    case '-': return "nnnwwnn";
    case '$': return "nnwwnnn";
    case ':': return "wnnnwnw";
    case '/': return "wnwnnnw";
    case '.': return "wnwnwnn";
    case '+': return "nnwnwnw";
    case 'A': return "nnwwnwn";
    case 'B': return "nwnwnnw";
    case 'C': return "nnnwnww";
    case 'D': return "nnnwwwn";
    default: return "";
    }
}

// How a row is drawn, in pixels.
struct TDrawing {
    int narrow = 1;
    int wide = 2;
    int gap = 1;    // between characters
    int quiet = 10; // before the start and after the stop
    // The character at this index is drawn this many times larger (0: none).
    int scaledIndex = -1;
    int scale = 1;
    // Added to every bar and taken from every space, as ink spreads in print.
    int spread = 0;
};

TBitArray codabarRow(std::string_view symbol, const TDrawing& d = {}) {
    std::vector<bool> pixels(static_cast<size_t>(d.quiet), false);
    for (size_t i = 0; i < symbol.size(); ++i) {
        if (i > 0) pixels.insert(pixels.end(), static_cast<size_t>(d.gap), false);
        const std::string_view elements = elementsOf(symbol[i]);
        EXPECT_EQ(elements.size(), 7u) << "no Codabar character " << symbol[i];
        const int scale = static_cast<int>(i) == d.scaledIndex ? d.scale : 1;
        for (size_t e = 0; e < elements.size(); ++e) {
            const int width = (elements[e] == 'w' ? d.wide : d.narrow) * scale + (e % 2 == 0 ? d.spread : -d.spread);
            pixels.insert(pixels.end(), static_cast<size_t>(width), e % 2 == 0);
        }
    }
    pixels.insert(pixels.end(), static_cast<size_t>(d.quiet), false);
    TBitArray row(static_cast<int>(pixels.size()));
    for (size_t x = 0; x < pixels.size(); ++x)
        if (pixels[x]) row.setBit(static_cast<int>(x), true);
    return row;
}

std::optional<std::string> readRow(const TBitArray& row, bool startStop = true) {
    THints hints;
    if (startStop) hints.put(TDecodeHintType::RETURN_CODABAR_START_END);
    TCodabarReader reader;
    const auto result = reader.decodeRow(7, row, &hints);
    if (!result) return std::nullopt;
    EXPECT_EQ(result->format(), TBarcodeFormat::CODABAR);
    return result->text();
}

TEST(CodabarReader, ReadsRowsOfWidths) {
    const struct {
        const char* name;
        std::string symbol;
        TDrawing drawing;
        bool startStop;
        std::optional<std::string> expected;
    } cases[] = {
        {"ratio 2:1", "A40156B", {}, true, "A40156B"},
        {"start and stop left out", "A40156B", {}, false, "40156"},
        {"ratio 3:1", "C$399.95A", {.narrow = 1, .wide = 3}, true, "C$399.95A"},
        {"ratio 2.5:1", "D27+$/0.+5:7405D", {.narrow = 2, .wide = 5, .gap = 2, .quiet = 20}, true, "D27+$/0.+5:7405D"},
        {"every character",
         "A0123456789-$:/.+B",
         {.narrow = 2, .wide = 5, .gap = 2, .quiet = 20},
         true,
         "A0123456789-$:/.+B"},
        {"ink spread: bars wider, spaces narrower",
         "C$399.95A",
         {.narrow = 3, .wide = 7, .gap = 3, .quiet = 30, .spread = 1},
         true,
         "C$399.95A"},
        {"every start and stop", "DCBA", {}, true, std::nullopt}, // A-D never stand inside the data
        {"gaps of three narrow widths",
         "B7752488:.4/+B",
         {.narrow = 2, .wide = 6, .gap = 6, .quiet = 20},
         true,
         "B7752488:.4/+B"},
        {"gaps wider than a wide element by half",
         "B7752488:.4/+B",
         {.narrow = 2, .wide = 4, .gap = 7, .quiet = 30},
         true,
         std::nullopt},
        {"three data characters", "A123B", {}, true, "A123B"},
        {"two data characters", "A12B", {}, true, std::nullopt},
        {"no data", "AB", {}, true, std::nullopt},
        {"quiet zones of five narrow widths",
         "A40156B",
         {.narrow = 2, .wide = 5, .gap = 2, .quiet = 10},
         true,
         "A40156B"},
        {"no quiet zone", "A40156B", {.narrow = 2, .wide = 5, .gap = 2, .quiet = 4}, true, std::nullopt},
        {"no difference between narrow and wide", "A40156B", {.narrow = 2, .wide = 2}, true, std::nullopt},
        {"one character twice the size of the others",
         "A40156B",
         {.narrow = 2, .wide = 4, .gap = 2, .quiet = 30, .scaledIndex = 3, .scale = 2},
         true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRow(codabarRow(c.symbol, c.drawing), c.startStop), c.expected);
    }
}

// Read backwards, every start and stop character becomes a word that is no character, so a
// reversed row gives nothing rather than the wrong text (the line stage reads both ways).
TEST(CodabarReader, ReversedRowGivesNothingForwards) {
    for (const char* symbol : {"A40156B", "C$399.95A", "D0123456789D", "B:/.+C"}) {
        SCOPED_TRACE(symbol);
        TBitArray row = codabarRow(symbol, {.narrow = 2, .wide = 5, .gap = 2, .quiet = 20});
        ASSERT_TRUE(readRow(row).has_value());
        row.reverse();
        EXPECT_EQ(readRow(row), std::nullopt);
    }
}

// The stop must be followed by light: a symbol cut short by a bar right after it, or the row's
// end, is refused; so is a start character right after other bars.
TEST(CodabarReader, RefusesSymbolsWithoutLightAtBothEnds) {
    const TDrawing d{.narrow = 2, .wide = 5, .gap = 2, .quiet = 20};
    TBitArray whole = codabarRow("A40156B", d);
    ASSERT_TRUE(readRow(whole).has_value());

    // The row ends at the stop character's last bar.
    TBitArray cut(whole.size() - d.quiet);
    for (int x = 0; x < cut.size(); ++x)
        if (whole.getBit(x)) cut.setBit(x, true);
    EXPECT_EQ(readRow(cut), std::nullopt);

    // A bar a few pixels after the stop.
    TBitArray barAfter = whole;
    barAfter.setRange(whole.size() - d.quiet + 4, whole.size() - d.quiet + 8);
    EXPECT_EQ(readRow(barAfter), std::nullopt);
}

// Pictures through the public entry point: zint symbols and a photo of a label turned off axis.
TEST(CodabarReader, ReadsPictures) {
    const struct {
        const char* file;
        std::string expected;
    } cases[] = {
        {"codabar_AB_r20.png", "A9267074064B"},
        {"codabar_CC_r20_rot270.png", "C/5+47C"},
        {"codabar_DA_r20_rot180.png", "D93--54291:6.::+A"},
        {"photo_label.jpg", "C$399.95A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Image image = loadImage(std::string(TEST_DATA_DIR) + "/codabar/" + c.file);
        ScanOptions options;
        options.formats = {Format::Codabar};
        const std::vector<Symbol> symbols = scan(image.view(), options);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].format, Format::Codabar);
        EXPECT_EQ(symbols[0].text, c.expected);

        options.codabarStartStop = false;
        const std::vector<Symbol> bare = scan(image.view(), options);
        ASSERT_EQ(bare.size(), 1u);
        EXPECT_EQ(bare[0].text, c.expected.substr(1, c.expected.size() - 2));
    }
}

} // namespace
} // namespace barcode
