// GS1 Composite symbols through the public entry point: a CC-A, CC-B or CC-C above each kind of
// linear component gives one GS1_COMPOSITE symbol and no linear one; a DataBar whose component is
// cut off is reported alone, marked, with its right GTIN.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode/ReadBarcode.h"
#include "picture/Picture.h"

using namespace barcode;

namespace {

std::string dataPath(const std::string& name) { return std::string(TEST_DATA_DIR) + "/composite/" + name; }

const std::string GS = "\x1d";

struct TCase {
    const char* file;
    std::string text;
};

} // namespace

TEST(CompositeScan, EachLinearKindWithItsComponent) {
    const std::vector<TCase> cases = {
        {"ean13_cca.png", "0104136842064408152508252131"},
        {"upce_ccb.png", "01000332000046531080NEQ0" + GS + "21ABC123"},
        {"gs1128_ccc.png", "019590102178149810XNRT" + GS + "1728061190ZE"},
        {"dbarltd_ccb.png", "011513565161701610XCB1NVV7"},
        {"dbaromnstk_cca.png", "01809055535892169062SF" + GS + "2112"},
        {"dbarexpstk_ccb.png", "0194092740734832173011261125010199ABC"},
        {"dbaromni_cca_full.png", "016479614344042817251201109EU"},
    };
    for (const TCase& c : cases) {
        const Image image = loadImage(dataPath(c.file));
        const std::vector<Symbol> symbols = scan(image.view());
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].format, Format::Gs1Composite) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file;
        EXPECT_TRUE(symbols[0].gs1) << c.file;
        EXPECT_EQ(symbols[0].points.size(), 4u) << c.file;
        EXPECT_FALSE(symbols[0].compositeUnread) << c.file;
    }
}

// Asked for alone, a composite symbol is still read through its linear component, which is not
// reported; without GS1_COMPOSITE among the formats the linear component is reported as it is.
TEST(CompositeScan, FormatsChooseWhatIsReported) {
    const Image image = loadImage(dataPath("ean13_cca.png"));
    ScanOptions options;
    options.formats = {Format::Gs1Composite};
    std::vector<Symbol> symbols = scan(image.view(), options);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].format, Format::Gs1Composite);
    options.formats = {Format::Ean13};
    symbols = scan(image.view(), options);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].format, Format::Ean13);
    EXPECT_EQ(symbols[0].text, "4136842064408");
}

// The DataBar half of a composite symbol whose component is cut off: the linkage flag's offset is
// taken off the value (a DataBar Limited once read 15286986927971 for 15135651617016).
TEST(CompositeScan, LinkedDataBarWithoutItsComponent) {
    const std::vector<std::pair<const char*, Format>> cases = {{"dbarltd_linear.png", Format::DataBarLimited},
                                                               {"dbaromni_linear.png", Format::DataBar}};
    const std::vector<std::string> texts = {"0115135651617016", "0164796143440428"};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Image image = loadImage(dataPath(cases[i].first));
        const std::vector<Symbol> symbols = scan(image.view());
        ASSERT_EQ(symbols.size(), 1u) << cases[i].first;
        EXPECT_EQ(symbols[0].format, cases[i].second) << cases[i].first;
        EXPECT_EQ(symbols[0].text, texts[i]) << cases[i].first;
        EXPECT_TRUE(symbols[0].compositeUnread) << cases[i].first;
    }
}
