/*
 * Runs the QR reader on stored pictures and checks the whole result: text, points, metadata and
 * the way a failure shows itself. A picture without a readable symbol gives a null result, whereas
 * certain content errors leave the reader as exceptions, and the tests keep the two apart. Hints
 * are passed by pointer for the pure barcode path and for the point callback; the other tests pass
 * none.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/QrCode/QRCodeReader.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "tests/FixtureSupport.h"

using namespace barcode;

namespace {

// The test framework builds a new fixture for each test, so a reader is shared only by the reads
// within one test.
class QrReaderImageTest : public ::testing::Test {
protected:
    // The loaded picture is a temporary that lives until decode has returned. A null result means
    // that nothing was read; exceptions pass through to the test.
    std::unique_ptr<TReadResult> read(const std::string& name, const THints* hints = nullptr) {
        return FReader.decode(*test::loadFixtureImage("qr/" + name), hints);
    }

    TQRCodeReader FReader;
};

} // namespace

TEST_F(QrReaderImageTest, ResultCarriesPointsFormatAndMetadata) {
    auto result = read("dec_qr_byte_utf8_M.png");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->format(), TBarcodeFormat::QR_CODE);
    EXPECT_EQ(result->resultPoints().size(), 4u); // bottom-left, top-left, top-right, alignment
    ASSERT_NE(result->resultMetaData(), nullptr);
    const std::string* level = result->resultMetaData()->getString(TResultMetadataType::ERROR_CORRECTION_LEVEL);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(*level, "M");
    const IByteSegments segments = result->resultMetaData()->getByteSegments(TResultMetadataType::BYTE_SEGMENTS);
    ASSERT_NE(segments, nullptr);
    ASSERT_EQ(segments->count(), 1);
    // The symbol's one byte segment holds UTF-8, so its raw bytes equal the bytes of the text.
    EXPECT_EQ(std::string((*segments)[0].begin(), (*segments)[0].end()), result->text());
    EXPECT_EQ(result->resultMetaData()->find(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE), nullptr);

    auto v1 = read("dec_qr_v1_H.png");
    ASSERT_TRUE(v1);
    // Version 1 has no alignment pattern, so only the three finder patterns give points.
    EXPECT_EQ(v1->resultPoints().size(), 3u);
    EXPECT_EQ(*v1->resultMetaData()->getString(TResultMetadataType::ERROR_CORRECTION_LEVEL), "H");
    EXPECT_EQ(v1->resultMetaData()->find(TResultMetadataType::BYTE_SEGMENTS), nullptr); // alphanumeric only
}

TEST_F(QrReaderImageTest, StructuredAppendSymbolsReportSequenceAndParity) {
    const std::string whole = "Structured append splits this text over several symbols";
    int parity = 0;
    // The parity is the exclusive or of all bytes of the undivided message, so each of the four
    // symbols must report the same value.
    for (unsigned char c : whole) parity ^= c;
    std::string joined;
    for (int i = 0; i < 4; ++i) {
        // File names count from 1 while positions in the sequence count from 0.
        auto result = read("dec_sa-0" + std::to_string(i + 1) + ".png");
        ASSERT_TRUE(result) << i;
        joined += result->text();
        const TResultMetaData* meta = result->resultMetaData();
        ASSERT_NE(meta, nullptr);
        const int32_t* sequence = meta->getInteger(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE);
        const int32_t* parityValue = meta->getInteger(TResultMetadataType::STRUCTURED_APPEND_PARITY);
        ASSERT_TRUE(sequence && parityValue);
        // The third symbol, for example, has i = 2 and reports (2 << 4) | 3 = 35.
        EXPECT_EQ(*sequence, (i << 4) | 3); // position, then the number of symbols minus one
        EXPECT_EQ(*parityValue, parity);
    }
    EXPECT_EQ(joined, whole);
}

TEST_F(QrReaderImageTest, MirrorImageDecodesOnTheRetryWithPointsSwapped) {
    auto mirrored = read("dec_qr_alnum_v2_M_mirrored.png");
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(mirrored->text(), "HELLO WORLD 2024 $%*+-./:");
    const auto& points = mirrored->resultPoints();
    ASSERT_EQ(points.size(), 4u);
    // The picture is flipped left to right: the symbol's top-left finder sits at the picture's top
    // right. With the first and third point exchanged the points name the symbol's own corners again:
    // bottom-left straight below top-left, top-right level with it.
    EXPECT_NEAR(points[0].x(), points[1].x(), 2.0f);
    // Picture y grows downwards, so the larger y is the lower point.
    EXPECT_GT(points[0].y(), points[1].y() + 50);
    EXPECT_NEAR(points[2].y(), points[1].y(), 2.0f);
    // In the flipped picture the symbol's top-right corner lies to the left, hence the smaller x.
    EXPECT_LT(points[2].x(), points[1].x() - 50);
}

TEST_F(QrReaderImageTest, EscapingErrorsEndTheScan) {
    // An unregistered ECI value escapes as a list error.
    try {
        read("dec_qr_eci899_unregistered.png");
        // A null result would also end up here: only the exception counts as a pass.
        FAIL() << "expected Item not found";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Item not found");
    }
    // An alphanumeric value outside the table escapes before the mirrored reading (which would
    // decode this symbol) is tried.
    EXPECT_THROW(read("dec_qr_alnum_pair_2025_mirror_decoy.png"), EFormatError);
}

TEST_F(QrReaderImageTest, PureBarcodePath) {
    THints pure;
    pure.put(TDecodeHintType::PURE_BARCODE);
    auto result = read("dec_qr_v1_H.png", &pure);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), "V1-H");
    // The pure path reports no points, unlike the normal read of a version 1 symbol with its
    // three.
    EXPECT_TRUE(result->resultPoints().empty());
    auto large = read("dec_qr_v40_L.png", &pure);
    ASSERT_TRUE(large);
    // Only the first ten characters of this largest symbol's text are compared.
    EXPECT_EQ(large->text().substr(0, 10), "*4B7XS0C64");
    // A rotated symbol is not what the pure path expects.
    EXPECT_FALSE(read("dec_qr_v1_H_rot033.png", &pure));
}

TEST_F(QrReaderImageTest, ResultPointCallbackSeesThePatterns) {
    // The callback keeps a reference to this vector, so it is declared before the hints and
    // outlives them.
    std::vector<TResultPoint> seen;
    THints hints;
    hints.put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
              TResultPointEventObject([&seen](const TResultPoint& p) { seen.push_back(p); }));
    auto result = read("dec_qr_v1_H.png", &hints);
    ASSERT_TRUE(result);
    // Only a lower bound: the callback may fire for more candidates than the three finder
    // patterns.
    EXPECT_GE(seen.size(), 3u);
}

TEST(QrReaderTest, PicturesWithoutABlackMatrixGiveNothing) {
    // Every pixel is 255, so the picture has no contrast from which dark modules could be told.
    // The reader must answer with null and not let an exception out.
    std::vector<uint8_t> grey(size_t{30} * 30, 255);
    TBinaryBitmap image(std::make_unique<THybridBinarizer>(TRGBLuminanceSource::fromLuminances(grey, 30, 30)));
    TQRCodeReader reader;
    EXPECT_EQ(reader.decode(image), nullptr);
}
