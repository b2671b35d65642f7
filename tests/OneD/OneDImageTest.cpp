/*
 * Runs the EAN, UPC and Code 128 readers over whole fixture pictures, so binarizing and row
 * scanning take part as well as decoding. Each test loads a picture, asserts that it is there
 * before dereferencing it, and passes it to `decode`, where a null result means nothing was read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OneDRowBuilder.h"
#include "tests/FixtureSupport.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/UPCAReader.h"
#include "barcode/OneD/UPCEReader.h"

namespace barcode {
namespace {

TEST(OneDImages, AllowedExtensionsFilterOnlySymbolsWithAnAddOn) {
    THints onlyFive;
    onlyFive.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector<int>{5});
    // The filter looks at the length of an add-on that was found. The two-digit one makes the
    // whole read fail, while a picture with no add-on passes although 5 is required.
    for (const auto& [file, read] : std::vector<std::pair<const char*, bool>>{
             {"ean13_addon2.png", false}, {"ean13_addon5.png", true}, {"ean13.png", true}}) {
        auto image = test::loadFixtureImage(std::string("oned/") + file);
        ASSERT_NE(image, nullptr) << file;
        TEAN13Reader reader;
        EXPECT_EQ(reader.decode(*image, &onlyFive) != nullptr, read) << file;
    }
}

TEST(OneDImages, AddOnPointsFollowTheMainSymbol) {
    auto image = test::loadFixtureImage("oned/ean13_addon5.png");
    ASSERT_NE(image, nullptr);
    TEAN13Reader reader;
    const auto result = reader.decode(*image);
    ASSERT_NE(result, nullptr);
    const auto& points = result->resultPoints();
    // Two points come from the main symbol and two from its add-on, so strictly rising x values
    // prove their order.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_LT(points[0].x(), points[1].x());
    EXPECT_LT(points[1].x(), points[2].x());
    EXPECT_LT(points[2].x(), points[3].x());
}

TEST(OneDImages, ReadersIgnoreOtherFamilies) {
    // A Code 128 picture gives nothing to the EAN/UPC readers and the reverse.
    auto code128Image = test::loadFixtureImage("oned/c128_setB.png");
    auto eanImage = test::loadFixtureImage("oned/ean13.png");
    ASSERT_NE(code128Image, nullptr);
    ASSERT_NE(eanImage, nullptr);
    TEAN13Reader ean13;
    TEAN8Reader ean8;
    TUPCEReader upce;
    TCode128Reader code128;
    EXPECT_EQ(ean13.decode(*code128Image), nullptr);
    EXPECT_EQ(ean8.decode(*code128Image), nullptr);
    EXPECT_EQ(upce.decode(*code128Image), nullptr);
    EXPECT_EQ(code128.decode(*eanImage), nullptr);
    EXPECT_EQ(ean8.decode(*eanImage), nullptr);
}

} // namespace
} // namespace barcode
