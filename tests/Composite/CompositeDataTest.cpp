// The data of composite components: the codewords of CC-A (base 928) and CC-B/CC-C (bytes after
// the linkage codeword) to bits, every encodation method to its element string, and the text of a
// whole composite symbol. The codewords are those zint draws for the data shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode/Composite/CompositeData.h"

using namespace barcode::composite;

namespace {

const std::string GS = "\x1d";

struct TCase {
    TComponentKind kind;
    std::vector<int> data;
    const char* encoded; // what zint was given
    std::string expected;
};

} // namespace

// Each encodation method and its variants: general-purpose data; a date of AI 11 or 17 with a lot
// number, without one, or a lot number without a date; AI 90 with its rest in letters, digits or
// any characters, the short and the long form of its leading number and letter, and AI 21 or 8004
// implied after it.
TEST(CompositeData, EveryEncodationMethodDecodes) {
    const std::vector<TCase> cases = {
        {TComponentKind::CcA, {87, 591, 722, 612, 826, 572, 144, 264}, "[15]250825[21]31", "152508252131"},
        {TComponentKind::CcA, {500, 585, 723, 849, 907, 339, 833, 16}, "[17]280611[21]abc", "1728061121abc"},
        {TComponentKind::CcA, {637, 227, 707, 259, 301, 401, 641, 16}, "[10]ABC", "10ABC"},
        {TComponentKind::CcA, {500, 582, 610, 839, 142, 903, 176, 264}, "[11]280611", "11280611"},
        {TComponentKind::CcA, {615, 112, 321, 484, 675, 552}, "[10]80NEQ0", "1080NEQ0"},
        {TComponentKind::CcB, {920, 901, 415, 546, 183, 308, 80, 132}, "[90]BC[21]1", "90BC" + GS + "211"},
        {TComponentKind::CcB, {920, 901, 402, 174, 490, 474, 378, 16}, "[90]999B[8004]12", "90999B" + GS + "800412"},
        {TComponentKind::CcB, {920, 901, 347, 661, 135, 295, 770, 129}, "[90]A-[10]1", "90A-" + GS + "101"},
        {TComponentKind::CcB, {920, 901, 380, 733, 643, 658, 873, 8}, "[90]12Z34", "9012Z34"},
    };
    for (const TCase& c : cases) EXPECT_EQ(decodeComponent(c.kind, c.data).value_or("-"), c.expected) << c.encoded;
}

// A CC-C holds the same bytes after its length descriptor, padded with 900s; anything else after
// the bytes, a missing linkage codeword or a CC-A codeword of 928 and above is not a component.
TEST(CompositeData, MalformedCodewordsAreRefused) {
    EXPECT_EQ(decodeComponent(TComponentKind::CcC, {9, 920, 901, 415, 546, 183, 308, 80, 132, 900}).value_or("-"),
              "90BC" + GS + "211");
    EXPECT_FALSE(decodeComponent(TComponentKind::CcC, {9, 920, 901, 415, 546, 183, 308, 80, 132, 902}));
    EXPECT_FALSE(decodeComponent(TComponentKind::CcB, {901, 415, 546, 183, 308, 80, 132}));
    EXPECT_FALSE(decodeComponent(TComponentKind::CcB, {920, 900, 415, 546, 183, 308, 80, 132}));
    EXPECT_FALSE(decodeComponent(TComponentKind::CcA, {928, 591, 722, 612, 826, 572, 144, 264}));
    EXPECT_FALSE(decodeComponent(TComponentKind::CcA, {}));
    // Bits of a date past 99-12-31.
    std::vector<bool> bits{true, false};
    for (int b = 15; b >= 0; --b) bits.push_back(((38400 >> b) & 1) != 0);
    bits.insert(bits.end(), {false, false, false, false, false});
    EXPECT_FALSE(decodeComponentBits(bits));
}

// The whole symbol's text: a GS only after a linear component that ends in a variable-length field;
// EAN/UPC as AI 01 with the GTIN-14, UPC-E expanded first.
TEST(CompositeData, WholeSymbolText) {
    EXPECT_EQ(joinComposite("0164796143440428", "17251201109EU"), "016479614344042817251201109EU");
    EXPECT_EQ(joinComposite("0194100273479455100VDA", "9062SF"), "0194100273479455100VDA" + GS + "9062SF");
    EXPECT_EQ(joinComposite("not gs1", "9062SF"), "");
    EXPECT_EQ(gtinOfEanUpc("4136842064408", false), "0104136842064408");
    EXPECT_EQ(gtinOfEanUpc("522805746810", false), "0100522805746810");
    EXPECT_EQ(gtinOfEanUpc("58781364", false), "0100000058781364");
    const std::vector<std::pair<const char*, const char*>> upcE = {
        {"03346523", "0100033200004653"}, // last digit 0-2: manufacturer digits, then the item's
        {"01234531", "0100012300000451"}, // 3
        {"01234641", "0100012340000061"}, // 4
        {"01234571", "0100012345000071"}, // 5-9
    };
    for (const auto& [e, gtin] : upcE) EXPECT_EQ(gtinOfEanUpc(e, true), gtin) << e;
    EXPECT_EQ(gtinOfEanUpc("12a", false), "");
}
