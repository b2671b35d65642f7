// The harvested codeword patterns: every one is a well-formed codeword of its cluster and maps
// back to itself, and a symbol drawn by zint (dump plus the codewords it was made from) reads back
// codeword by codeword, row indicators included.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "barcode/Pdf417/Pdf417Patterns.h"

using namespace barcode::pdf417;

namespace {

// Run lengths of the 17 modules from bit 16 down to bit 0, so they sum to 17 and alternate between
// the two colours.
std::vector<int> widthsOf(uint32_t pattern) {
    std::vector<int> widths;
    // Equal to neither bit value, so the first module opens a run and back() is not called on an
    // empty vector.
    int previous = -1;
    for (int i = 16; i >= 0; --i) {
        const int bit = static_cast<int>((pattern >> i) & 1u);
        if (bit == previous)
            ++widths.back();
        else
            widths.push_back(1);
        previous = bit;
    }
    return widths;
}

// The first character becomes the highest bit, so "101" gives 5; a character other than '1' counts
// as 0.
uint32_t bitsOf(const std::string& text) {
    uint32_t value = 0;
    for (char c : text) value = (value << 1) | (c == '1' ? 1u : 0u);
    return value;
}

} // namespace

TEST(Pdf417Patterns, EveryCodewordIsWellFormedAndUnique) {
    for (int cluster : {0, 3, 6}) {
        SCOPED_TRACE(cluster);
        std::set<uint32_t> seen;
        for (int codeword = 0; codeword < 929; ++codeword) {
            const uint32_t pattern = patternOf(cluster, codeword);
            ASSERT_NE(pattern, 0u) << codeword;
            ASSERT_TRUE(pattern & 0x10000u) << codeword; // starts with a bar
            const auto w = widthsOf(pattern);
            ASSERT_EQ(w.size(), 8u) << codeword; // 4 bars, 4 spaces
            for (int x : w) EXPECT_LE(x, 6) << codeword;
            // Only bars enter the sum. The other six runs take at least one module each, so w[2] +
            // w[6] is at most 11 and the sum at least -9; adding 9 keeps the remainder from going
            // negative. Widths 3 1 1 1 1 1 3 6 give 3 - 1 + 1 - 3 + 9 = 9, cluster 0.
            EXPECT_EQ((w[0] - w[2] + w[4] - w[6] + 9) % 9, cluster) << codeword;
            EXPECT_EQ(codewordOf(cluster, pattern), codeword);
            EXPECT_TRUE(seen.insert(pattern).second) << codeword;
        }
    }
}

TEST(Pdf417Patterns, RefusesOtherClustersAndNonPatterns) {
    const uint32_t zero0 = patternOf(0, 0);
    EXPECT_EQ(codewordOf(3, zero0), -1); // a pattern belongs to one cluster only
    EXPECT_EQ(codewordOf(6, zero0), -1);
    EXPECT_EQ(codewordOf(1, zero0), -1);
    // Zero is what patternOf returns when there is no pattern, so it must not read back as a
    // codeword.
    EXPECT_EQ(codewordOf(0, 0), -1);
    EXPECT_EQ(codewordOf(0, 0x1ffffu), -1);
    EXPECT_EQ(codewordOf(0, 0xfffffu), -1);
    EXPECT_EQ(patternOf(0, -1), 0u);
    EXPECT_EQ(patternOf(0, 929), 0u);
    EXPECT_EQ(patternOf(9, 1), 0u);
}

TEST(Pdf417Patterns, ReadsAZintSymbolBack) {
    std::ifstream file(std::string(TEST_DATA_DIR) + "/pdf417/numeric_3cols_ec2.dump");
    ASSERT_TRUE(file);
    std::vector<int> codewords;
    std::vector<std::string> rows;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("codewords ", 0) == 0) {
            std::istringstream in(line.substr(10));
            for (int c; in >> c;) codewords.push_back(c);
        } else {
            rows.push_back(line);
        }
    }
    const int columns = 3;
    const int ecLevel = 2;
    const int rowCount = static_cast<int>(rows.size());
    ASSERT_EQ(rowCount, 9);
    ASSERT_EQ(codewords.size(), static_cast<size_t>(rowCount) * static_cast<size_t>(columns));
    for (int r = 0; r < rowCount; ++r) {
        SCOPED_TRACE(r);
        const std::string& row = rows[static_cast<size_t>(r)];
        // Start, left indicator, three data columns, right indicator and stop take 17 modules
        // each, and one more module ends the stop pattern: 17 * 7 + 1 = 120.
        ASSERT_EQ(row.size(), 17 * (static_cast<size_t>(columns) + 4) + 1);
        const int cluster = (r % 3) * 3;
        const auto at = [&](int column) { return bitsOf(row.substr(17 * static_cast<size_t>(column), 17)); };
        // left and right row indicators carry rows, EC level and columns, in turn by cluster
        const int base = 30 * (r / 3);
        // Row 4 has base 30 and cluster 3: the left indicator takes info[1] = 30 + 6 + 2 = 38, the
        // right one info[0] = 30 + 2 = 32.
        const int info[3] = {base + (rowCount - 1) / 3, base + ecLevel * 3 + (rowCount - 1) % 3, base + columns - 1};
        EXPECT_EQ(codewordOf(cluster, at(1)), info[cluster / 3]);
        EXPECT_EQ(codewordOf(cluster, at(columns + 2)), info[(cluster / 3 + 2) % 3]);
        for (int c = 0; c < columns; ++c)
            EXPECT_EQ(codewordOf(cluster, at(c + 2)),
                      codewords[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)])
                << c;
    }
}
