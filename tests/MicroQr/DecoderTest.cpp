// Micro QR decoding below the detector: format information, the M1-M4 header layouts of the
// shared bit-stream parser, and whole grids as an independent encoder (zint) drew them.

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "barcode/Common/Exceptions.h"
#include "barcode/MicroQr/Decoder.h"
#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"
#include "barcode/QrCode/Internal/Mode.h"

using namespace barcode;
using namespace barcode::microqr;

namespace {

// A grid from zint's --dump rows: hexadecimal digits, modules most significant bit first.
TBitMatrix gridFromDump(const std::vector<std::string>& rows) {
    const int n = static_cast<int>(rows.size());
    TBitMatrix grid(n);
    for (int y = 0; y < n; ++y) {
        const std::string& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < n; ++x) {
            const int digit = std::stoi(row.substr(static_cast<size_t>(x / 4), 1), nullptr, 16);
            if ((digit >> (3 - x % 4)) & 1) grid.setBit(x, y, true);
        }
    }
    return grid;
}

TBitMatrix transposed(const TBitMatrix& grid) {
    TBitMatrix out(grid.width());
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            if (grid.getBit(x, y)) out.setBit(y, x, true);
    return out;
}

// Bits most significant first, as a symbol carries them.
class TBitWriter {
public:
    TBitWriter& put(uint32_t value, int numBits) {
        for (int i = numBits - 1; i >= 0; --i) {
            if (FBitCount % 8 == 0) FBytes.push_back(0);
            if ((value >> i) & 1u) FBytes.back() |= static_cast<uint8_t>(0x80u >> (FBitCount % 8));
            ++FBitCount;
        }
        return *this;
    }
    const std::vector<uint8_t>& data() const { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
    int FBitCount = 0;
};

std::string parse(const TBitWriter& w, int version, int bitCount = -1) {
    const auto result = qrcode::TDecodedBitStreamParser::decode(w.data(), qrcode::TBitStreamLayout::microQr(version),
                                                                "", nullptr, bitCount);
    return result ? result->Text : std::string("<nothing>");
}

struct TDumpCase {
    std::vector<std::string> rows;
    std::string text, ecLevel;
    int formatBits, symbolNumber, mask;
};

// zint 2.11.1: "12345" (M1), "ABC123" (M2-L), "hello" (M3-M), "2718281828" (M4-Q, mask 2),
// kanji 点茗 (M3-L).
const std::vector<TDumpCase>& dumps() {
    static const std::vector<TDumpCase> cases{
        {{"FEA", "82C", "BA8", "BA0", "BAE", "826", "FE8", "006", "CE6", "518", "F06"}, "12345", "", 0x4e2b, 0, 2},
        {{"FEA8", "8290", "BAB8", "BA98", "BA78", "82E8", "FEC0", "00E0", "DAB0", "23A8", "F008", "4398", "C5E0"},
         "ABC123",
         "L",
         0x5af7,
         1,
         3},
        {{"FEAA", "82C8", "BA22", "BA7C", "BA92", "824A", "FEC2", "009C", "83F6", "6014", "9572", "5DF4", "A3EA",
          "7CAA", "BE92"},
         "hello",
         "M",
         0x03e9,
         4,
         1},
        {{"FEAA8", "82A30", "BA4F8", "BAE40", "BAAE8", "82718", "FE470", "001F8", "BED40", "002B8", "BC430", "48F00",
          "DFE78", "37D90", "B4CE8", "147C8", "B5DB0"},
         "2718281828",
         "Q",
         0x3e8d,
         7,
         2},
        {{"FEAA", "821A", "BAE8", "BAAE", "BA3E", "829E", "FE18", "0050", "FC60", "3A70", "DF5E", "19BE", "DE8E",
          "7AAA", "D49A"},
         "\xE7\x82\xB9\xE8\x8C\x97",
         "L",
         0x7c16,
         3,
         2},
    };
    return cases;
}

} // namespace

TEST(MicroQrFormatTest, ReadsTheEncodersFormatBits) {
    for (const TDumpCase& c : dumps()) {
        const TBitMatrix grid = gridFromDump(c.rows);
        EXPECT_EQ(readFormatBits(grid), c.formatBits) << c.text;
        EXPECT_EQ(encodeFormat(c.symbolNumber, c.mask), c.formatBits) << c.text;
        const auto format = decodeFormat(c.formatBits);
        ASSERT_TRUE(format) << c.text;
        EXPECT_EQ(format->symbolNumber, c.symbolNumber);
        EXPECT_EQ(format->mask, c.mask);
        EXPECT_EQ(format->errors, 0);
    }
}

TEST(MicroQrFormatTest, CorrectsUpToThreeBits) {
    for (int symbol = 0; symbol < 8; ++symbol)
        for (int mask = 0; mask < 4; ++mask) {
            const int bits = encodeFormat(symbol, mask);
            for (int flips : {0x0001, 0x4000 | 0x0010, 0x2000 | 0x0100 | 0x0004}) {
                const auto format = decodeFormat(bits ^ flips);
                ASSERT_TRUE(format) << symbol << "/" << mask << " ^ " << flips;
                EXPECT_EQ(format->symbolNumber, symbol);
                EXPECT_EQ(format->mask, mask);
            }
            // Within three bits when three are allowed, refused when fewer are.
            EXPECT_FALSE(decodeFormat(bits ^ 0x0007, 2));
        }
    // Every word is within three bits of at most one code (they differ in seven or more).
    for (int word = 0; word < 0x8000; ++word)
        if (const auto format = decodeFormat(word)) {
            EXPECT_LE(std::popcount(static_cast<unsigned>(word ^ encodeFormat(format->symbolNumber, format->mask))), 3);
        }
}

TEST(MicroQrBitStreamTest, HeaderLayoutPerVersion) {
    struct Case {
        int version, indicator, numeric, alphanumeric, byte, kanji, terminator;
    };
    for (const Case& c : std::vector<Case>{
             {1, 0, 3, 0, 0, 0, 3}, {2, 1, 4, 3, 0, 0, 5}, {3, 2, 5, 4, 4, 3, 7}, {4, 3, 6, 5, 5, 4, 9}}) {
        const auto layout = qrcode::TBitStreamLayout::microQr(c.version);
        EXPECT_EQ(layout.modeIndicatorBits, c.indicator) << "M" << c.version;
        EXPECT_EQ(layout.countBits(qrcode::TMode::NUMERIC), c.numeric);
        EXPECT_EQ(layout.countBits(qrcode::TMode::ALPHANUMERIC), c.alphanumeric);
        EXPECT_EQ(layout.countBits(qrcode::TMode::BYTE), c.byte);
        EXPECT_EQ(layout.countBits(qrcode::TMode::KANJI), c.kanji);
        EXPECT_EQ(layout.countBits(qrcode::TMode::ECI), 0);
        EXPECT_EQ(layout.terminatorBits, c.terminator);
    }
    EXPECT_THROW(qrcode::TBitStreamLayout::microQr(0), EArgumentError);
    EXPECT_THROW(qrcode::TBitStreamLayout::microQr(5), EArgumentError);
}

TEST(MicroQrBitStreamTest, SegmentsTerminatorsAndShortLastCodeword) {
    // M1: no indicator, 3-bit count; 20 bits fill the symbol, so there is no terminator. Bits past
    // the 4-bit last codeword are not data.
    TBitWriter m1;
    m1.put(5, 3).put(123, 10).put(45, 7).put(0xF, 4);
    EXPECT_EQ(parse(m1, 1, 20), "12345");
    EXPECT_EQ(parse(m1, 1), "<nothing>"); // the four set bits read as another numeric segment
    // M2: 1-bit indicator (1 = alphanumeric), 3-bit count, then the 5-bit terminator.
    TBitWriter m2;
    m2.put(1, 1).put(2, 3).put(10 * 45 + 11, 11).put(0, 5).put(0x7F, 7);
    EXPECT_EQ(parse(m2, 2), "AB");
    // M3: byte (10), then kanji (11) 点 in Shift JIS 0x935F; 7-bit terminator.
    TBitWriter m3;
    m3.put(2, 2).put(2, 4).put('h', 8).put('i', 8).put(3, 2).put(1, 3).put((0x93 - 0x81) * 0xC0 + (0x5F - 0x40), 13);
    m3.put(0, 7);
    EXPECT_EQ(parse(m3, 3), "hi\xE7\x82\xB9");
    // M4: indicators 100-111 name no mode; fewer bits than the terminator left end the data.
    EXPECT_EQ(parse(TBitWriter().put(4, 3).put(1, 6).put(7, 4), 4), "<nothing>");
    EXPECT_EQ(parse(TBitWriter().put(0, 3).put(1, 6).put(7, 4).put(1, 8), 4, 21), "7");
}

TEST(MicroQrDecoderTest, DecodesEncoderGridsAsTheyAreAndMirrored) {
    for (const TDumpCase& c : dumps()) {
        const TBitMatrix grid = gridFromDump(c.rows);
        for (const TBitMatrix& g : {grid, transposed(grid)}) {
            const auto result = decodeGrid(g, nullptr);
            ASSERT_TRUE(result) << c.text;
            EXPECT_EQ(result->Text, c.text);
            EXPECT_EQ(result->ECLevel, c.ecLevel);
        }
    }
}

TEST(MicroQrDecoderTest, CorrectsOnlyWhatTheLevelAllows) {
    // M2-L corrects one codeword: one wrong module reads, two wrong codewords do not.
    TBitMatrix m2 = gridFromDump(dumps()[1].rows);
    m2.flip(12, 12);
    const auto once = decodeGrid(m2, nullptr);
    ASSERT_TRUE(once);
    EXPECT_EQ(once->Text, "ABC123");
    m2.flip(10, 5);
    EXPECT_FALSE(decodeGrid(m2, nullptr));
    // M1 only detects errors: one wrong module and nothing reads.
    TBitMatrix m1 = gridFromDump(dumps()[0].rows);
    m1.flip(10, 10);
    EXPECT_FALSE(decodeGrid(m1, nullptr));
    // M4-Q corrects up to seven codewords.
    TBitMatrix m4 = gridFromDump(dumps()[3].rows);
    for (int x = 9; x <= 16; x += 2) m4.flip(x, 16);
    const auto many = decodeGrid(m4, nullptr);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->Text, "2718281828");
}

TEST(MicroQrDecoderTest, RefusesGridsThatAreNoMicroQr) {
    // A size the format disagrees with: the M2 grid inside a 15-module square.
    const TBitMatrix m2 = gridFromDump(dumps()[1].rows);
    TBitMatrix larger(15);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            if (m2.getBit(x, y)) larger.setBit(x, y, true);
    EXPECT_FALSE(decodeGrid(larger, nullptr));
    // Sizes that are no Micro QR size at all.
    EXPECT_FALSE(decodeGrid(TBitMatrix(12), nullptr));
    EXPECT_FALSE(decodeGrid(TBitMatrix(21), nullptr));
    EXPECT_FALSE(decodeGrid(TBitMatrix(13, 11), nullptr));
    // All light and all dark.
    TBitMatrix dark(13);
    dark.setRegion(0, 0, 13, 13);
    EXPECT_FALSE(decodeGrid(TBitMatrix(13), nullptr));
    EXPECT_FALSE(decodeGrid(dark, nullptr));
}

TEST(MicroQrDecoderTest, ArbitraryGridsNeitherRaiseNorRead) {
    // Random modules (the decoder reads no function pattern, only the format bits): the format,
    // the size check and Reed-Solomon must refuse them all, quietly.
    std::mt19937 random(2026);
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        const int n = 11 + 2 * (round % 4);
        TBitMatrix grid(n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (random() & 1) grid.setBit(x, y, true);
        if (decodeGrid(grid, nullptr)) ++read;
    }
    EXPECT_EQ(read, 0);
}
