// Micro QR through the public entry point: each version, mode and level from two encoders (zint,
// segno), turned pictures, several symbols in one picture, and a QR code that holds no Micro QR.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "barcode/MicroQr/MicroQrReader.h"
#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::vector<Symbol> scanFile(const std::string& name) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/microqr/" + name);
    return scan(image.view(), ScanOptions{});
}

std::vector<std::string> microQrTexts(const std::vector<Symbol>& symbols) {
    std::vector<std::string> texts;
    for (const Symbol& s : symbols)
        if (s.format == Format::MicroQr) texts.push_back(s.text);
    return texts;
}

} // namespace

TEST(MicroQrReaderTest, ReadsEveryVersionModeAndLevel) {
    const struct {
        const char* file;
        std::string text, ecLevel;
    } cases[] = {
        {"m1_numeric.png", "12345", ""},
        {"m2m_alnum.png", "AB-12", "M"},
        {"m3l_byte.png", "maple!", "L"},
        {"m3m_kanji.png", "\xE7\x82\xB9\xE8\x8C\x97", "M"}, // 点茗 from Shift JIS
        {"m4q_alnum.png", "MICRO QR 42", "Q"},
        {"m4l_mixed.png", "Mixed 2024 TEXT", "L"},
        {"segno_m1_numeric.png", "2024", ""},
        {"segno_m3m_byte.png", "Fj 900", "M"},
        // segno wrote テスト as its Shift JIS bytes in byte mode, which are ISO-8859-1 there.
        {"segno_m4m_mixed.png",
         "\xC2\x83"
         "e\xC2\x83X\xC2\x83g1234567",
         "M"},
        {"m2l_numeric_rot90.png", "31415926", "L"},
        {"m3l_rot30.png", "ROTATED 30", "L"},
    };
    for (const auto& c : cases) {
        const std::vector<Symbol> symbols = scanFile(c.file);
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].format, Format::MicroQr) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file;
        EXPECT_EQ(symbols[0].ecLevel, c.ecLevel) << c.file;
        EXPECT_EQ(symbols[0].points.size(), 4u) << c.file;
    }
}

TEST(MicroQrReaderTest, AQrCodeIsNoMicroQr) {
    // Its three finder patterns look like Micro QR finders; no timing pattern leaves them.
    const std::vector<Symbol> symbols = scanFile("qr_version1.png");
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].format, Format::QrCode);
    EXPECT_EQ(symbols[0].text, "MICRO 12345");
}

TEST(MicroQrReaderTest, ReadsEverySymbolOfAPicture) {
    // An M4-M, a QR code and an M1 side by side.
    std::vector<std::string> texts = microQrTexts(scanFile("three_symbols.png"));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"777", "SECOND"}));
    for (const Symbol& s : scanFile("three_symbols.png")) {
        if (s.format != Format::MicroQr) {
            EXPECT_EQ(s.text, "A QR CODE BETWEEN");
        }
    }
}

TEST(MicroQrReaderTest, NoiseAndStripesGiveNothing) {
    // Random dots and bars of finder-like proportions: candidates that must all be refused.
    std::mt19937 random(7);
    microqr::TMicroQrReader reader;
    const THints hints;
    for (int round = 0; round < 20; ++round) {
        TBitMatrix bits(160, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                const bool stripe = (x / (1 + round % 4)) % 7 == 0 || (x / (1 + round % 4)) % 7 == 3;
                if (round % 2 == 0 ? (random() % 3 == 0) : stripe) bits.setBit(x, y, true);
            }
        EXPECT_TRUE(reader.read(bits, hints).empty()) << round;
    }
}
