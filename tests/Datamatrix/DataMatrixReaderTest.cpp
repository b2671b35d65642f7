/*
 * Follows a Data Matrix symbol from picture to text: the detector finds it and samples its
 * modules, the decoder corrects the codewords and reads them, and the reader joins the two and
 * adds the corner points. The reader tests run the whole chain on fixture pictures, including the
 * pure-symbol path that does without the detector. The others call detector and decoder directly,
 * with sampled symbols, a drawn stripe pattern and a damaged block of codewords.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Datamatrix/DataMatrixReader.h"
#include "barcode/Datamatrix/Internal/Decoder.h"
#include "barcode/Datamatrix/Internal/Detector.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/Model/RGBLuminanceSource.h"
#include "tests/FixtureSupport.h"

using namespace barcode;
using namespace barcode::datamatrix;

TEST(DataMatrixReaderTest, PointsOfAnUprightSymbol) {
    auto image = test::loadFixtureImage("dm/dm_size_10x10.png");
    ASSERT_TRUE(image);
    const auto result = TDataMatrixReader().decode(*image, nullptr);
    ASSERT_TRUE(result);
    const auto& p = result->resultPoints();
    // The corners are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(p.size(), 4u);
    // Top-left, bottom-left, bottom-right, top-right.
    EXPECT_LT(p[0].y(), p[1].y());
    // Picture coordinates grow rightwards and downwards, so a top corner has the smaller y. The
    // four comparisons together fix the order of the points, which a rotated or mirrored order
    // would break.
    EXPECT_LT(p[1].x(), p[2].x());
    EXPECT_GT(p[2].y(), p[3].y());
    EXPECT_GT(p[3].x(), p[0].x());
}

TEST(DataMatrixReaderTest, PureSymbolPath) {
    // 12 x 12 modules of 4 pixels at the picture's origin, without quiet zone.
    auto image = test::loadFixtureImage("dm/dm_pure_4px.png");
    ASSERT_TRUE(image);
    TDataMatrixReader reader;
    EXPECT_FALSE(reader.decode(*image)); // the detector needs white all around
    THints hints;
    hints.put(TDecodeHintType::PURE_BARCODE);
    // The same reader is used again after a failed decode, so it is reset before the next one.
    reader.reset();
    const auto result = reader.decode(*image, &hints);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), test::manifestText("dm/dm_pure_4px.png"));
    // The pure path takes the modules straight from the picture, without corners from a detector,
    // so the list is empty.
    EXPECT_TRUE(result->resultPoints().empty());

    // A first black run that reaches the right edge gives no module size.
    std::vector<uint8_t> luminances(size_t{48} * 48, 255);
    // Row 5 is black over the full 48 pixels. A module size is measured by where the first black
    // run ends, and this one meets the edge before any white.
    for (size_t x = 0; x < 48; ++x) luminances[size_t{5} * 48 + x] = 0;
    for (size_t y = 5; y < 40; ++y) luminances[y * 48 + 5] = 0;
    TBinaryBitmap bar(std::make_unique<THybridBinarizer>(TRGBLuminanceSource::fromLuminances(luminances, 48, 48)));
    EXPECT_FALSE(reader.decode(bar, &hints));
}

TEST(DataMatrixReaderTest, TruncatedBase256LengthEndsTheScan) {
    auto image = test::loadFixtureImage("dm/dm_base256_length_second_missing.png");
    ASSERT_TRUE(image);
    // The missing codeword raises an exception, which the reader lets through to the caller; it
    // does not turn into an empty result as a failed detection does.
    EXPECT_THROW(TDataMatrixReader().decode(*image), EArgumentError);
}

TEST(DataMatrixDetectorTest, SamplesFinderAndTimingPatterns) {
    struct Case {
        const char* name;
        int width, height;
    };
    // File names give rows before columns, while the fields are width and height: 8x18 is 18 wide
    // and 8 high.
    for (const Case& c : std::vector<Case>{{"dm_size_10x10", 10, 10}, {"dm_size_8x18", 18, 8}}) {
        SCOPED_TRACE(c.name);
        auto image = test::loadFixtureImage(std::string("dm/") + c.name + ".png");
        ASSERT_TRUE(image);
        const auto detected = TDataMatrixDetector(*image->blackMatrix()).detect();
        ASSERT_TRUE(detected);
        const TBitMatrix& bits = detected->bits;
        ASSERT_EQ(bits.width(), c.width);
        ASSERT_EQ(bits.height(), c.height);
        // The finder pattern is the solid left column and bottom row. The timing pattern
        // alternates: black in odd rows on the right and in even columns on top. Both rules make
        // the top right module white, as the width is even.
        for (int y = 0; y < c.height; ++y) {
            EXPECT_TRUE(bits.getBit(0, y)) << "left column " << y;
            EXPECT_EQ(bits.getBit(c.width - 1, y), (y & 1) == 1) << "right column " << y;
        }
        for (int x = 0; x < c.width; ++x) {
            EXPECT_TRUE(bits.getBit(x, c.height - 1)) << "bottom row " << x;
            EXPECT_EQ(bits.getBit(x, 0), (x & 1) == 0) << "top row " << x;
        }
        EXPECT_TRUE(TDataMatrixDecoder().decode(bits));
    }
}

TEST(DataMatrixDetectorTest, TransitionsAndTinyImages) {
    TBitMatrix image(30, 20);
    // Stripes start at 2, 6 and so on up to 26, which makes seven. A line across all of them
    // changes colour twice at each, hence 14 in both directions.
    for (int x = 2; x < 30; x += 4) image.setRegion(x, 0, 2, 20); // stripes two pixels wide
    const TDataMatrixDetector detector(image);
    // The two points lie less than a pixel apart, so there is nothing between them to count.
    EXPECT_EQ(detector.transitionsBetween(TResultPoint(5, 5), TResultPoint(5.7f, 5.2f)), 0);
    // Pixels 0..28 of row 10: white 0-1, black 2-3, ... : 14 colour changes; the end pixel is not read.
    EXPECT_EQ(detector.transitionsBetween(TResultPoint(0, 10), TResultPoint(29, 10)), 14);
    EXPECT_EQ(detector.transitionsBetween(TResultPoint(29, 10), TResultPoint(0, 10)), 14);
    EXPECT_EQ(detector.transitionsBetween(TResultPoint(3, 0), TResultPoint(3, 19)), 0);

    const TBitMatrix tiny(10, 40);
    EXPECT_FALSE(TDataMatrixDetector(tiny).detect());
}

TEST(DataMatrixDecoderTest, CorrectsBlocksAndRejectsUncorrectableOnes) {
    const TDataMatrixDecoder decoder;
    // Three data codewords and five check codewords. Five can correct two wrong ones, and that is
    // the number damaged below, one among the data and one among the checks.
    const std::vector<uint8_t> block = {142, 164, 186, 114, 25, 5, 88, 102};
    std::vector<uint8_t> damaged = block;
    damaged[0] ^= 0x55;
    damaged[6] = 0;
    ASSERT_TRUE(decoder.correctErrors(damaged, 3));
    // Only the three data codewords are compared.
    EXPECT_EQ(std::vector<uint8_t>(damaged.begin(), damaged.begin() + 3),
              std::vector<uint8_t>(block.begin(), block.begin() + 3));

    // The sampled symbol survives a flipped module, but not a wrecked data region.
    auto image = test::loadFixtureImage("dm/dm_size_10x10.png");
    ASSERT_TRUE(image);
    auto detected = TDataMatrixDetector(*image->blackMatrix()).detect();
    ASSERT_TRUE(detected);
    std::vector<std::vector<bool>> modules(10, std::vector<bool>(10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            modules[static_cast<size_t>(y)][static_cast<size_t>(x)] = detected->bits.getBit(x, y);
    // Row 3, column 3 lies inside the border, so the flip spoils one codeword, which is within the
    // two that can be corrected.
    modules[3][3] = !modules[3][3];
    const auto result = decoder.decode(modules);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text, test::manifestText("dm/dm_size_10x10.png"));
    // Overwrites 32 of the 64 inner modules, far more than two codewords' worth, so correction has
    // to give up.
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 5; ++x) modules[static_cast<size_t>(y)][static_cast<size_t>(x)] = (x + y) % 3 == 0;
    EXPECT_FALSE(decoder.decode(modules));
}
