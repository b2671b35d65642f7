// The locator on zint symbols whose codewords are known (numeric data chosen codeword by
// codeword, error correction computed): upright, turned, upside down and mirrored, compact. The
// matrix it assembles must be those codewords, with at most a few erasures and never a wrong one.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../FixtureSupport.h"
#include "barcode/Pdf417/Pdf417Locator.h"
#include "barcode/Pdf417/Pdf417Patterns.h"

using namespace barcode;
using namespace barcode::pdf417;

namespace {

// zint -b PDF417 --cols=3 --secure=2 -d 14383962558175967688198268070075448628227817: 9 rows
const std::vector<int> kCodewords = {19,  902, 500, 0,   1,   2,  899, 898, 450, 123, 321, 777, 5,  600,
                                     899, 42,  17,  900, 900, 81, 630, 312, 270, 903, 141, 17,  115};

std::vector<TPdf417Matrix> locate(const std::string& file) {
    auto image = test::loadFixtureImage("pdf417/" + file);
    const TBitMatrix* bits = image->blackMatrix();
    std::vector<TPdf417Matrix> found;
    if (!bits) return found;
    locatePdf417(*bits, [&](const TPdf417Matrix& m) {
        found.push_back(m);
        return true;
    });
    return found;
}

} // namespace

TEST(Pdf417Locator, AssemblesTheKnownMatrix) {
    const struct {
        const char* file;
        bool compact;
    } cases[] = {
        {"numeric.png", false},
        {"numeric_rot30.png", false},
        {"numeric_rot180_mirrored.png", false},
        {"numeric_compact_rot100.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto found = locate(c.file);
        ASSERT_EQ(found.size(), 1u);
        const TPdf417Matrix& m = found[0];
        EXPECT_EQ(m.rows, 9);
        EXPECT_EQ(m.columns, 3);
        EXPECT_EQ(m.ecLevel, 2);
        EXPECT_EQ(m.compact, c.compact);
        ASSERT_EQ(m.codewords.size(), kCodewords.size());
        EXPECT_LE(m.erasures.size(), 2u);
        for (size_t i = 0; i < kCodewords.size(); ++i) {
            if (std::find(m.erasures.begin(), m.erasures.end(), static_cast<int>(i)) != m.erasures.end()) continue;
            EXPECT_EQ(m.codewords[i], kCodewords[i]) << i;
        }
    }
}

TEST(Pdf417Locator, PatternFromWidths) {
    // a codeword's widths at any scale and with a little ink spread give its pattern
    const uint32_t pattern = patternOf(3, 902);
    std::array<float, 8> widths{};
    int k = 0;
    for (int i = 16; i >= 0; --i) {
        if (i < 16 && (((pattern >> i) & 1u) != ((pattern >> (i + 1)) & 1u))) ++k;
        widths[static_cast<size_t>(k)] += 2.5F;
    }
    EXPECT_EQ(patternFromWidths(widths), pattern);
    for (size_t i = 0; i < 8; ++i) widths[i] += (i % 2 == 0) ? 0.6F : -0.6F; // bars grown by a quarter module
    EXPECT_EQ(lookupAnyCluster(patternFromWidths(widths)).value, 902);
    EXPECT_EQ(lookupAnyCluster(patternFromWidths(widths)).cluster, 3);
    widths[3] = 0;
    EXPECT_EQ(patternFromWidths(widths), 0u);
}
