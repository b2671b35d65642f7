// Text of byte content through the public entry point (zint pictures, tests/data/charsets/make.sh):
// without an ECI, bytes are ISO-8859-1 (a QR code's UTF-8 when well-formed, and its Shift JIS when
// the bytes can be nothing else), never U+FFFD; every ECI that names a character set reads, in every symbology that
// carries ECIs; an ECI that names none keeps the bytes and is told. The fast mode keeps
// `readbarcode`'s guess.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::vector<Symbol> scanFile(const std::string& name, ScanMode mode = ScanMode::Thorough) {
    const Image image = loadImage(std::string(TEST_DATA_DIR) + "/charsets/" + name);
    ScanOptions options;
    options.mode = mode;
    return scan(image.view(), options);
}

} // namespace

TEST(CharacterSets, ThoroughScanReadsEveryCharacterSet) {
    const struct {
        const char* file;
        Format format;
        std::string text;
        std::vector<int> unknownEcis;
    } cases[] = {
        {"qr_degree.png", Format::QrCode, "\xC2\xB0", {}}, // °, not the half-width katakana ｰ
        {"qr_bytes_e681e5.png", Format::QrCode, "\xC3\xA6\xC2\x81\xC3\xA5", {}},
        // Shift JIS text in byte mode without an ECI: double-byte characters with lead bytes that
        // ISO-8859-1 does not use as text.
        {"qr_kanji_in_bytes.png",
         Format::QrCode,
         "\xE5\x8F\xB8\xE8\x88\xB5\xE5\xB9\x94\xE7\xA0\xA7\xE5\xA6\x84\xE5\xA5\x9A\xE8\x87\x89\xE8\x80\x86\xE5\xB2"
         "\xA8\xE8\xA5\x81\xE7\xB7\xA8\xE5\xAD\xA6SgA\xE8\xA4\x84\xE7\xA2\x93",
         {}},
        {"qr_sjis_bytes.png", Format::QrCode, "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF", {}},
        {"qr_eci33.png", Format::QrCode, "A1 \xCE\xA9mega", {}},
        {"qr_eci1000.png", Format::QrCode, "A\xC3\xA9", {1000}},
        {"microqr_degree.png", Format::MicroQr, "\xC2\xB0", {}},
        {"rmqr_eci34.png", Format::Rmqr, "rMQR \xF0\x9F\x98\x80", {}},
        {"aztec_eci31.png", Format::Aztec, "GBK \xE4\xB8\x82\xE4\xB9\x9A", {}},
        {"maxicode_eci35.png", Format::MaxiCode, "UTF-32LE \xF0\x9F\x98\x80", {}},
        {"maxicode_eci1000.png", Format::MaxiCode, "A\xC3\xA9", {1000}},
        {"pdf417_eci32.png", Format::Pdf417, "GB18030 \xE5\x95\x8A\xE2\x82\xAC", {}},
        {"micropdf417_eci33.png", Format::MicroPdf417, "UTF-16LE \xCE\xA9mega", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<Symbol> symbols = scanFile(c.file);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].format, c.format);
        EXPECT_EQ(symbols[0].text, c.text);
        EXPECT_EQ(symbols[0].unknownEcis, c.unknownEcis);
    }
}

TEST(CharacterSets, FastModeGuessesAsReadbarcodeDoes) {
    const std::vector<Symbol> degree = scanFile("qr_degree.png", ScanMode::Fast);
    ASSERT_EQ(degree.size(), 1u);
    EXPECT_EQ(degree[0].text, "\xEF\xBD\xB0"); // ｰ
    EXPECT_TRUE(scanFile("qr_eci33.png", ScanMode::Fast).empty());
}
