// The DataBar readers through the public entry point: every member of the family, upright, turned
// and stacked; two stacked symbols side by side; pictures of other symbologies give no DataBar.
// The value of a set of element widths, on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/DataBar/DataBarCommon.h"
#include "barcode/DataBar/DataBarExpandedReader.h"
#include "barcode/DataBar/DataBarLimitedReader.h"
#include "barcode/DataBar/DataBarReader.h"
#include "barcode/Model/ReadResult.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::string dataPath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/databar/" + name; }

bool isDataBar(Format f) { return f == Format::DataBar || f == Format::DataBarLimited || f == Format::DataBarExpanded; }

struct TSeen {
    Format format;
    std::string text;
    bool operator==(const TSeen&) const = default;
    bool operator<(const TSeen& o) const { return std::tie(format, text) < std::tie(o.format, o.text); }
};

void PrintTo(const TSeen& s, std::ostream* os) { *os << formatName(s.format) << ":" << s.text; }

// The DataBar symbols of a picture, sorted (other readers' reads are not this test's business).
std::vector<TSeen> dataBars(const std::string& name, const ScanOptions& options = {}) {
    const Image image = loadImage(dataPath(name));
    std::vector<TSeen> seen;
    for (const Symbol& s : scan(image.view(), options))
        if (isDataBar(s.format)) seen.push_back({s.format, s.text});
    std::sort(seen.begin(), seen.end());
    return seen;
}

struct TCase {
    const char* file;
    Format format;
    const char* text;
};

const std::string GS = "\x1d";

} // namespace

// Each picture gives its one symbol with "01" and the GTIN (or the element string), once.
TEST(DataBarScan, EveryMemberOfTheFamily) {
    const std::vector<TCase> cases{
        {"omni.png", Format::DataBar, "0109506000134352"},
        {"truncated.png", Format::DataBar, "0126333234187192"},
        {"stacked.png", Format::DataBar, "0185176905106084"},
        {"stacked_omni.png", Format::DataBar, "0198139938513988"},
        {"omni_rot30.png", Format::DataBar, "0109506000134352"},
        {"stacked_rot270.png", Format::DataBar, "0185176905106084"},
        {"limited.png", Format::DataBarLimited, "0115012345678907"},
        {"limited_rot180.png", Format::DataBarLimited, "0115012345678907"},
        {"expanded.png", Format::DataBarExpanded, "0192816850809318310203205411230122"},
        {"expanded_stacked_rot150.png", Format::DataBarExpanded, "0193905517108563310300131310OCHT"},
        // Large modules (8 and 10 pixels): finder elements wider than other symbologies' widest.
        {"omni_scale4.png", Format::DataBar, "0182454308907747"},
        {"stacked_scale4.png", Format::DataBar, "0100000000000000"},
        {"limited_scale5.png", Format::DataBarLimited, "0101234567890128"},
        {"expanded_scale4.png", Format::DataBarExpanded, "0112345678901231"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(dataBars(c.file), (std::vector<TSeen>{{c.format, c.text}}));
    }
}

// A variable-length field followed by another ends with a GS.
TEST(DataBarScan, ExpandedSeparatesVariableLengthFields) {
    EXPECT_EQ(dataBars("expanded_alnum.png"),
              (std::vector<TSeen>{{Format::DataBarExpanded, "101LLSS" + GS + "17200508"}}));
}

// The rows of a stacked Expanded symbol, each between its guards, joined in the finder sequence's
// order whatever order the lines met them in (one pair a row, and two pairs a row with the second
// row read from its other end).
TEST(DataBarScan, ExpandedStackedRowsJoined) {
    for (const TCase& c : std::vector<TCase>{
             {"expanded_stacked.png", Format::DataBarExpanded, "0193905517108563310300131310OCHT"},
             {"expanded_stacked1.png", Format::DataBarExpanded, "01307782603443251521112621Ym51ChOF"},
         }) {
        SCOPED_TRACE(c.file);
        const std::vector<TSeen> seen = dataBars(c.file);
        ASSERT_FALSE(seen.empty());
        for (const TSeen& s : seen) EXPECT_EQ(s, (TSeen{c.format, c.text}));
    }
}

// Two stacked symbols side by side: the halves on one line belong to two symbols, each paired with
// its own (a wrong pairing fails the check or would give a third text) and each reported.
TEST(DataBarScan, TwoStackedSymbolsSideBySide) {
    EXPECT_EQ(dataBars("two_stacked.png"),
              (std::vector<TSeen>{{Format::DataBar, "0125170219910229"}, {Format::DataBar, "0185176905106084"}}));
}

// Pictures of other symbologies give no DataBar; a DataBar format not asked for is not read.
TEST(DataBarScan, NothingWhereThereIsNone) {
    EXPECT_TRUE(dataBars("code128.png").empty());
    EXPECT_TRUE(dataBars("ean13.png").empty());
    ScanOptions limitedOnly;
    limitedOnly.formats = {Format::DataBarLimited};
    EXPECT_TRUE(dataBars("omni.png", limitedOnly).empty());
    ScanOptions omniOnly;
    omniOnly.formats = {Format::DataBar};
    EXPECT_EQ(dataBars("omni.png", omniOnly), (std::vector<TSeen>{{Format::DataBar, "0109506000134352"}}));
}

// The values of all width sets of a group (with a one-module element where the group wants one)
// are 0 to count - 1, each once: the character values of a set are a numbering of its patterns.
TEST(DataBarWidths, ValuesNumberTheGroup) {
    struct TGroupCase {
        int modules, elements, widest;
        bool noNarrow;
        int count;
    };
    for (const TGroupCase& g :
         std::vector<TGroupCase>{{7, 4, 4, true, 20}, {10, 4, 7, false, 84}, {9, 4, 5, true, 48}}) {
        std::set<int> values;
        int patterns = 0;
        std::vector<int> w(static_cast<size_t>(g.elements), 1);
        // Every composition of the modules into the elements, none wider than the widest.
        const auto walk = [&](auto&& self, size_t i, int left) -> void {
            if (i + 1 == w.size()) {
                if (left < 1 || left > g.widest) return;
                w[i] = left;
                if (g.noNarrow && std::find(w.begin(), w.end(), 1) == w.end()) return;
                const int value = dataBarWidthsValue(w, g.widest, g.noNarrow);
                if (value < g.count) {
                    values.insert(value);
                    ++patterns;
                }
                return;
            }
            for (int x = 1; x <= std::min(g.widest, left - 1); ++x) {
                w[i] = x;
                self(self, i + 1, left - x);
            }
        };
        walk(walk, 0, g.modules);
        EXPECT_EQ(static_cast<int>(values.size()), g.count);
        EXPECT_EQ(patterns, g.count); // no two patterns share a value
        EXPECT_EQ(*values.rbegin(), g.count - 1);
    }
}

// A whole-module fit of measured widths keeps each colour's total and refuses widths that fall
// between modules.
TEST(DataBarWidths, ModulesPerColour) {
    // 16 modules: 5 1 1 1 5 1 1 1 at 3 px a module, bars one pixel wide each (ink spread).
    const std::vector<int> pixels{14, 4, 2, 4, 14, 4, 2, 4};
    const auto widths = dataBarModules(pixels, 16, 12, 0.62f);
    ASSERT_TRUE(widths.has_value());
    EXPECT_EQ(std::vector<int>(widths->begin(), widths->begin() + 8), (std::vector<int>{5, 1, 1, 1, 5, 1, 1, 1}));
    const std::vector<int> between{8, 8, 8, 8, 8, 8, 8, 8}; // 2 modules each: no 12/4 split fits
    EXPECT_FALSE(dataBarModules(between, 16, 12, 0.62f).has_value());
}

// Rows of random bars and spaces, of the widths a DataBar symbol has, give no symbol: finder
// patterns, character widths and the checks refuse chance matches. Each reader sees thousands of
// rows in turn, as it would the lines of one angle (so halves and rows kept from earlier rows are
// tried against later ones too).
TEST(DataBarReaders, RandomRowsGiveNothing) {
    std::mt19937 random(20261216);
    std::vector<std::unique_ptr<TOneDReader>> readers;
    readers.push_back(std::make_unique<TDataBarReader>());
    readers.push_back(std::make_unique<TDataBarLimitedReader>());
    readers.push_back(std::make_unique<TDataBarExpandedReader>());
    int reads = 0;
    for (int line = 0; line < 6000; ++line) {
        const int module = 2 + static_cast<int>(random() % 3);
        TBitArray row(1200);
        int x = static_cast<int>(random() % 40) + 40; // light before the first bar
        bool dark = true;
        while (x < 1150) {
            const int width = module * (1 + static_cast<int>(random() % (random() % 4 == 0 ? 9 : 3)));
            if (dark) row.setRange(x, std::min(x + width, 1150));
            x += width;
            dark = !dark;
        }
        for (auto& reader : readers) {
            for (int way = 0; way < 2; ++way) {
                if (way == 1) row.reverse();
                if (reader->decodeRow(line, row, nullptr)) ++reads;
            }
            row.reverse();
        }
    }
    EXPECT_EQ(reads, 0);
}

// A shared cache gives each row's own runs: a new row is read again, the same row is not.
TEST(DataBarRuns, CacheFollowsTheRow) {
    const auto rowOf = [](std::string_view bits) {
        TBitArray row(static_cast<int>(bits.size()));
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i] == '1') row.setRange(static_cast<int>(i), static_cast<int>(i) + 1);
        return row;
    };
    TDataBarRunsCache cache;
    for (const std::string_view bits : {"0011101000", "0011101000", "1100010111", "00111010001", "0011101000"}) {
        const TBitArray row = rowOf(bits);
        TDataBarRuns expected;
        readRuns(row, expected);
        const TDataBarRuns& runs = cache.runsOf(row);
        EXPECT_EQ(runs.widths, expected.widths) << bits;
        EXPECT_EQ(runs.starts, expected.starts) << bits;
        EXPECT_EQ(runs.firstDark, expected.firstDark) << bits;
    }
}
