#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "OneDRowBuilder.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/EAN13Reader.h"
#include "barcode/OneD/EAN8Reader.h"
#include "barcode/OneD/UPCAReader.h"
#include "barcode/OneD/UPCEReader.h"

namespace barcode {
namespace {

// Tries the readers in the order of the multi-format reader's default list.
std::unique_ptr<TReadResult> decodeWithFamily(TBinaryBitmap& image, const THints* hints) {
    TCode128Reader code128;
    TUPCAReader upca;
    TUPCEReader upce;
    TEAN13Reader ean13;
    TEAN8Reader ean8;
    for (TOneDReader* reader : std::vector<TOneDReader*>{&code128, &upca, &upce, &ean13, &ean8})
        if (auto result = reader->decode(image, hints)) return result;
    return nullptr;
}

struct TFixture {
    const char* file;
    std::string text;
    TBarcodeFormat format;
    std::map<TResultMetadataType, std::string> metadata;
};

using M = TResultMetadataType;

TEST(OneDImages, FixturesReadWithTextFormatAndMetadata) {
    const std::vector<TFixture> fixtures = {
        {"c128_setB.png", "Hello-128 World", TBarcodeFormat::CODE_128, {}},
        {"c128_setB_upside_down.png", "Hello-128 World", TBarcodeFormat::CODE_128, {}},
        {"c128_setC.png", "12345678901234", TBarcodeFormat::CODE_128, {}},
        {"c128_odd_digits.png", "A1234567", TBarcodeFormat::CODE_128, {}},
        {"c128_mixed_shift.png",
         "a\x01"
         "b\x02"
         "c123456",
         TBarcodeFormat::CODE_128,
         {}},
        {"c128_setA_ctrl.png", "ABC\t123\r", TBarcodeFormat::CODE_128, {}},
        {"c128_setA_upper.png",
         "ABC\x1d"
         "DEF\x1e",
         TBarcodeFormat::CODE_128,
         {}},
        {"c128_fnc4_latin1.png", "Gr\u00f6\u00dfe", TBarcodeFormat::CODE_128, {}},
        {"c128_long.png", "The quick brown fox jumps over 13 lazy dogs", TBarcodeFormat::CODE_128, {}},
        {"c128_gs1.png", "010950110153000310ABC123", TBarcodeFormat::CODE_128, {}},
        {"c128_gs1_var.png", "10LOT4221SER7", TBarcodeFormat::CODE_128, {}},
        {"ean13.png", "4006381333931", TBarcodeFormat::EAN_13, {{M::POSSIBLE_COUNTRY, "DE"}}},
        {"ean13_rot180.png", "4006381333931", TBarcodeFormat::EAN_13, {{M::POSSIBLE_COUNTRY, "DE"}}},
        {"ean13_b.png", "8712345678906", TBarcodeFormat::EAN_13, {{M::POSSIBLE_COUNTRY, "NL"}}},
        {"ean13_addon2.png",
         "9780201379624",
         TBarcodeFormat::EAN_13,
         {{M::UPC_EAN_EXTENSION, "12"}, {M::ISSUE_NUMBER, "12"}}},
        {"ean13_addon5.png",
         "5901234123457",
         TBarcodeFormat::EAN_13,
         {{M::POSSIBLE_COUNTRY, "PL"}, {M::UPC_EAN_EXTENSION, "51234"}, {M::SUGGESTED_PRICE, "$12.34"}}},
        {"ean13_lead0.png", "012345678905", TBarcodeFormat::UPC_A, {{M::POSSIBLE_COUNTRY, "US/CA"}}},
        {"ean8.png", "96385074", TBarcodeFormat::EAN_8, {}},
        {"ean8_addon5.png",
         "12345670",
         TBarcodeFormat::EAN_8,
         {{M::UPC_EAN_EXTENSION, "12345"}, {M::SUGGESTED_PRICE, "23.45"}}},
        {"upca.png", "036000291452", TBarcodeFormat::UPC_A, {{M::POSSIBLE_COUNTRY, "US/CA"}}},
        {"upca_addon2.png",
         "888888888886",
         TBarcodeFormat::UPC_A,
         {{M::POSSIBLE_COUNTRY, "US/CA"}, {M::UPC_EAN_EXTENSION, "42"}, {M::ISSUE_NUMBER, "42"}}},
        {"upca_addon5.png",
         "725272730706",
         TBarcodeFormat::UPC_A,
         {{M::POSSIBLE_COUNTRY, "US/CA"}, {M::UPC_EAN_EXTENSION, "90000"}, {M::SUGGESTED_PRICE, ""}}},
        {"upce_ns0.png", "01234565", TBarcodeFormat::UPC_E, {}},
        {"upce_addon5.png",
         "04252614",
         TBarcodeFormat::UPC_E,
         {{M::UPC_EAN_EXTENSION, "51234"}, {M::SUGGESTED_PRICE, "$12.34"}}},
        {"upce_ns1_addon2.png",
         "12345670",
         TBarcodeFormat::UPC_E,
         {{M::UPC_EAN_EXTENSION, "07"}, {M::ISSUE_NUMBER, "07"}}},
    };
    for (const TFixture& f : fixtures) {
        auto image = test::loadFixture(f.file);
        ASSERT_NE(image, nullptr) << f.file;
        const auto result = decodeWithFamily(*image, nullptr);
        ASSERT_NE(result, nullptr) << f.file;
        EXPECT_EQ(result->text(), f.text) << f.file;
        EXPECT_EQ(result->format(), f.format) << f.file;
        std::map<M, std::string> metadata;
        if (const TResultMetaData* all = result->resultMetaData())
            for (const auto& [key, value] : all->entries())
                if (const auto* text = std::get_if<std::string>(&value)) metadata[key] = *text;
        EXPECT_EQ(metadata, f.metadata) << f.file;
    }
}

TEST(OneDImages, AllowedExtensionsFilterOnlySymbolsWithAnAddOn) {
    THints onlyFive;
    onlyFive.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector<int>{5});
    for (const auto& [file, read] : std::vector<std::pair<const char*, bool>>{
             {"ean13_addon2.png", false}, {"ean13_addon5.png", true}, {"ean13.png", true}}) {
        auto image = test::loadFixture(file);
        ASSERT_NE(image, nullptr) << file;
        TEAN13Reader reader;
        EXPECT_EQ(reader.decode(*image, &onlyFive) != nullptr, read) << file;
    }
}

TEST(OneDImages, AddOnPointsFollowTheMainSymbol) {
    auto image = test::loadFixture("ean13_addon5.png");
    ASSERT_NE(image, nullptr);
    TEAN13Reader reader;
    const auto result = reader.decode(*image);
    ASSERT_NE(result, nullptr);
    const auto& points = result->resultPoints();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_LT(points[0].x(), points[1].x());
    EXPECT_LT(points[1].x(), points[2].x());
    EXPECT_LT(points[2].x(), points[3].x());
}

TEST(OneDImages, ReadersIgnoreOtherFamilies) {
    // A Code 128 picture gives nothing to the EAN/UPC readers and the reverse.
    auto code128Image = test::loadFixture("c128_setB.png");
    auto eanImage = test::loadFixture("ean13.png");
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
