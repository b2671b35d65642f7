/*
 * Checks the registry that links ECI numbers and character set names to TCharacterSetECI entries.
 * Two lookups by value return the same entry but treat numbers outside their range differently,
 * and lookup by name ignores case. The encoding name of an entry is then handed to
 * TStringUtils::convert, so a name in the registry must also be one that convert accepts. A failed
 * lookup ends as a null pointer or as an exception, depending on the number and the method called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode/Model/CharacterSetECI.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/StringUtils.h"

using namespace barcode;

namespace {

// A lookup that returns without a throw, even with null, counts as a failure here; another
// exception type is not caught and fails the calling test.
void expectItemNotFound(int value) {
    try {
        TCharacterSetECI::getCharacterSetECIByValue(value);
        ADD_FAILURE() << value << " is registered";
    } catch (const EListError& e) {
        EXPECT_EQ(std::string(e.what()), "Item not found");
    }
}

} // namespace

TEST(CharacterSetECITest, ValuesNameTheirCharacterSets) {
    struct Case {
        int value;
        const char* name;
    };
    // CP437, ISO-8859-1 and US-ASCII each stand under two numbers (0 and 2, 1 and 3, 27 and 170),
    // so a number leads to one name but a name does not lead back to one number.
    const std::vector<Case> cases{
        {0, "CP437"},         {1, "ISO-8859-1"},    {2, "CP437"},         {3, "ISO-8859-1"},   {4, "ISO-8859-2"},
        {5, "ISO-8859-3"},    {6, "ISO-8859-4"},    {7, "ISO-8859-5"},    {8, "ISO-8859-6"},   {9, "ISO-8859-7"},
        {10, "ISO-8859-8"},   {11, "ISO-8859-9"},   {12, "ISO-8859-10"},  {13, "ISO-8859-11"}, {15, "ISO-8859-13"},
        {16, "ISO-8859-14"},  {17, "ISO-8859-15"},  {18, "ISO-8859-16"},  {20, "SJIS"},        {21, "WINDOWS-1250"},
        {22, "WINDOWS-1251"}, {23, "WINDOWS-1252"}, {24, "WINDOWS-1256"}, {25, "UTF-16BE"},    {26, "UTF-8"},
        {27, "US-ASCII"},     {170, "US-ASCII"},    {28, "BIG5"},         {29, "GB18030"},     {30, "EUC-KR"},
    };
    for (const Case& c : cases) {
        const TCharacterSetECI* eci = TCharacterSetECI::getCharacterSetECIByValue(c.value);
        ASSERT_NE(eci, nullptr) << c.value;
        EXPECT_EQ(eci->value(), c.value);
        EXPECT_EQ(eci->encodingName(), c.name);
        // Compares pointers: both lookups must hand out the same entry, not equal copies.
        EXPECT_EQ(TCharacterSetECI::getECIByValue(c.value), eci);
        // Every registered character set converts.
        EXPECT_NO_THROW(TStringUtils::convert(std::vector<uint8_t>{0x41}, eci->encodingName())) << c.name;
    }
}

TEST(CharacterSetECITest, UnregisteredAndOutOfRangeValues) {
    // These gaps lie inside 0 to 899, where a missing number throws; -1 and 900 lie outside that
    // range and give null.
    for (int value : {14, 19, 31, 169, 171, 899}) expectItemNotFound(value);
    EXPECT_EQ(TCharacterSetECI::getCharacterSetECIByValue(-1), nullptr);
    EXPECT_EQ(TCharacterSetECI::getCharacterSetECIByValue(900), nullptr);
    EXPECT_EQ(TCharacterSetECI::getECIByValue(900), nullptr);
    EXPECT_EQ(TCharacterSetECI::getECIByValue(999999), nullptr);
    EXPECT_THROW(TCharacterSetECI::getECIByValue(14), EListError);
    // getECIByValue takes 0 to 999999, so one step past either end throws, while 900 and 999999
    // give null.
    for (int value : {-1, 1000000}) {
        try {
            TCharacterSetECI::getECIByValue(value);
            ADD_FAILURE() << value << " accepted";
        } catch (const EArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), "Bad ECI value: " + std::to_string(value));
        }
    }
}

TEST(CharacterSetECITest, NamesMatchWithoutCaseAndTheLastRegistrationWins) {
    struct Case {
        const char* name;
        int value;
    };
    // Where a character set has two numbers the later one comes back, as with CP437 giving 2
    // rather than 0. GB2312, EUC_CN, GBK and GB18030 are aliases of the one entry 29.
    const std::vector<Case> cases{
        {"CP437", 2},         {"cp437", 2},        {"ISO-8859-1", 3},  {"iso8859_1", 3},    {"ISO-8859-3", 5},
        {"ISO-8859-4", 6},    {"ISO-8859-10", 12}, {"iso8859_10", 12}, {"ISO-8859-14", 16}, {"ISO8859_14", 16},
        {"iso-8859-16", 18},  {"ISO8859_16", 18},  {"SJIS", 20},       {"shift_jis", 20},   {"cp1250", 21},
        {"Windows-1256", 24}, {"UnicodeBig", 25},  {"utf8", 26},       {"UTF-8", 26},       {"US-ASCII", 170},
        {"Big5", 28},         {"GB2312", 29},      {"euc_cn", 29},     {"GBK", 29},         {"gb18030", 29},
        {"EUC_KR", 30},       {"euc-kr", 30},
    };
    for (const Case& c : cases) {
        const TCharacterSetECI* eci = TCharacterSetECI::getCharacterSetECIByName(c.name);
        ASSERT_NE(eci, nullptr);
        EXPECT_EQ(eci->value(), c.value) << c.name;
    }
    for (const char* name : {"", "LATIN1", "UTF-16", "ISO-8859-12"}) {
        try {
            TCharacterSetECI::getCharacterSetECIByName(name);
            ADD_FAILURE() << name << " is registered";
        } catch (const EListError& e) {
            EXPECT_EQ(std::string(e.what()), "Item not found");
        }
    }
}

TEST(CharacterSetECITest, LatinSixEightAndTenConvertWithTheirOwnTables) {
    // 0xA2 is E with macron in Latin-6 (kra in Latin-4), 0xA1 is B with dot above in Latin-8
    // (inverted exclamation mark in Latin-1), 0xA1 is A with ogonek in Latin-10 (H with stroke in Latin-3).
    struct Case {
        int value;
        uint8_t byte;
        const char* text;
    };
    for (const Case& c : {Case{12, 0xA2, "\u0112"}, Case{16, 0xA1, "\u1E02"}, Case{18, 0xA1, "\u0104"}}) {
        const TCharacterSetECI* eci = TCharacterSetECI::getCharacterSetECIByValue(c.value);
        ASSERT_NE(eci, nullptr);
        EXPECT_EQ(TStringUtils::convert(std::vector<uint8_t>{c.byte}, eci->encodingName()), c.text) << c.value;
    }
}
