/*
 * Checks how the two copies of a QR symbol's format information become an error correction level
 * and a data mask, and how the eight data masks flip modules. One table of the 32 masked sequences
 * drives the decoding tests: each entry is decoded clean, damaged and unmasked, and the same list
 * then serves to find values that must not decode. The mask test restates the eight conditions on
 * its own and compares them with the library module by module.
 */
#include <gtest/gtest.h>

#include <vector>

#include "barcode/Common/Exceptions.h"
#include "barcode/QrCode/Internal/DataMask.h"
#include "barcode/QrCode/Internal/FormatInformation.h"

using namespace barcode;
using namespace barcode::qrcode;

namespace {

// The masked format sequences, by level and data mask.
struct FormatCode {
    int sequence;
    const TErrorCorrectionLevel* level;
    int mask;
};

std::vector<FormatCode> allFormatCodes() {
    const int table[4][8] = {{0x77C4, 0x72F3, 0x7DAA, 0x789D, 0x662F, 0x6318, 0x6C41, 0x6976},
                             {0x5412, 0x5125, 0x5E7C, 0x5B4B, 0x45F9, 0x40CE, 0x4F97, 0x4AA0},
                             {0x355F, 0x3068, 0x3F31, 0x3A06, 0x24B4, 0x2183, 0x2EDA, 0x2BED},
                             {0x1689, 0x13BE, 0x1CE7, 0x19D0, 0x0762, 0x0255, 0x0D0C, 0x083B}};
    // Row l of the table belongs to levels[l], so both must keep the order L, M, Q, H. Row 1, for
    // instance, starts with 0x5412, the sequence for level M with mask 0.
    const TErrorCorrectionLevel* levels[] = {&TErrorCorrectionLevel::L, &TErrorCorrectionLevel::M,
                                             &TErrorCorrectionLevel::Q, &TErrorCorrectionLevel::H};
    std::vector<FormatCode> codes;
    for (int l = 0; l < 4; ++l)
        for (int mask = 0; mask < 8; ++mask) codes.push_back({table[l][mask], levels[l], mask});
    return codes;
}

// A failed ASSERT_TRUE leaves only this helper, not the calling test: the empty optional is never
// dereferenced, and the caller goes on with its next case.
void expectDecodes(int copy1, int copy2, const FormatCode& code) {
    const auto info = TFormatInformation::decodeFormatInformation(copy1, copy2);
    ASSERT_TRUE(info.has_value()) << std::hex << copy1 << " " << copy2;
    EXPECT_EQ(info->errorCorrectionLevel(), *code.level);
    EXPECT_EQ(info->dataMask(), code.mask);
}

} // namespace

TEST(QrErrorCorrectionLevel, ForBits) {
    EXPECT_EQ(TErrorCorrectionLevel::forBits(0).toString(), "M");
    EXPECT_EQ(TErrorCorrectionLevel::forBits(1).toString(), "L");
    EXPECT_EQ(TErrorCorrectionLevel::forBits(2).toString(), "H");
    EXPECT_EQ(TErrorCorrectionLevel::forBits(3).toString(), "Q");
    // The ordinal follows the order L, M, Q, H and differs from the two-bit value: Q has ordinal 2
    // but bits 3.
    EXPECT_EQ(TErrorCorrectionLevel::Q.ordinal(), 2);
    EXPECT_EQ(TErrorCorrectionLevel::Q.bits(), 3);
    for (const int bits : {-1, 4}) {
        try {
            TErrorCorrectionLevel::forBits(bits);
            FAIL() << bits;
        } catch (const EArgumentError& e) {
            EXPECT_STREQ(e.what(), "Invalid argument");
        }
    }
}

TEST(QrFormatInformation, NumBitsDiffering) {
    EXPECT_EQ(TFormatInformation::numBitsDiffering(0, 0), 0);
    // -1 has all 32 bits set, so the sign bit must be counted like the others.
    EXPECT_EQ(TFormatInformation::numBitsDiffering(0, -1), 32);
    EXPECT_EQ(TFormatInformation::numBitsDiffering(0x5412, 0x5413), 1);
    // The exclusive or is 0x70000001: three bits in the top hex digit and one in the lowest.
    EXPECT_EQ(TFormatInformation::numBitsDiffering(0x0F0F0F0F, 0x7F0F0F0E), 4);
}

TEST(QrFormatInformation, DecodesEveryCodeWithUpToThreeWrongBits) {
    // Bits 16 to 30 are set here while the codes use only bits 0 to 14, so this value is at least
    // 15 bits away from each code and cannot supply the answer itself.
    const int garbage = 0x7FFF0000;
    for (const FormatCode& code : allFormatCodes()) {
        expectDecodes(code.sequence, code.sequence, code);
        // An exact copy wins at once, whatever the other copy holds.
        expectDecodes(garbage, code.sequence, code);
        expectDecodes(code.sequence, garbage, code);
        // One, two, three and again three flipped bits. With garbage in the other position, the
        // damaged copy has to be corrected from either side.
        for (const int errors : {0x0001, 0x4100, 0x2A00, 0x0007}) {
            expectDecodes(code.sequence ^ errors, garbage, code);
            expectDecodes(garbage, code.sequence ^ errors, code);
        }
        // Written without the mask.
        expectDecodes(code.sequence ^ 0x5412 ^ 0x0100, code.sequence ^ 0x5412 ^ 0x0100, code);
        // The hash packs the level above the three mask bits: level Q with mask 5 gives (2 << 3) |
        // 5 = 21.
        EXPECT_EQ(TFormatInformation::decodeFormatInformation(code.sequence, code.sequence)->getHashCode(),
                  (code.level->ordinal() << 3) | code.mask);
    }
}

TEST(QrFormatInformation, FarFromEveryCodeGivesNothing) {
    // Find values four or more bits from every code, masked or not.
    const auto codes = allFormatCodes();
    int found = 0;
    // Value 0 is already not far enough, since 0x5412 ^ 0x5412 = 0 is the unmasked form of level M
    // with mask 0. The search ends after twenty finds.
    for (int value = 0; value < 0x8000 && found < 20; value += 7) {
        bool far = true;
        for (const FormatCode& code : codes)
            far = far && TFormatInformation::numBitsDiffering(value, code.sequence) >= 4 &&
                  TFormatInformation::numBitsDiffering(value, code.sequence ^ 0x5412) >= 4;
        if (!far) continue;
        ++found;
        EXPECT_FALSE(TFormatInformation::decodeFormatInformation(value, value).has_value()) << std::hex << value;
    }
    // Up to 576 values lie within three bits of one code (1 + 15 + 105 + 455), and 64 masked and
    // unmasked codes times 576 exceeds 0x8000. A search that found nothing would pass without
    // testing, so at least one find is demanded.
    EXPECT_GT(found, 0);
}

TEST(QrDataMask, MaskConditions) {
    // Row i, column j.
    using Rule = bool (*)(int, int);
    const Rule rules[8] = {
        [](int i, int j) { return (i + j) % 2 == 0; },
        [](int i, int) { return i % 2 == 0; },
        [](int, int j) { return j % 3 == 0; },
        [](int i, int j) { return (i + j) % 3 == 0; },
        [](int i, int j) { return (i / 2 + j / 3) % 2 == 0; },
        [](int i, int j) { return (i * j) % 2 + (i * j) % 3 == 0; },
        [](int i, int j) { return ((i * j) % 2 + (i * j) % 3) % 2 == 0; },
        [](int i, int j) { return ((i + j) % 2 + (i * j) % 3) % 2 == 0; },
    };
    // The conditions repeat within 12 rows and columns, so 25 covers two full periods.
    const int d = 25;
    for (int reference = 0; reference < 8; ++reference) {
        TBitMatrix bits(d);
        bits.setBit(3, 1, true); // a dark module shows the flip both ways
        const TDataMask& mask = TDataMask::forReference(reference);
        mask.unmaskBitMatrix(bits, d);
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < d; ++j) {
                const bool original = (j == 3 && i == 1);
                // getBit takes column then row, the rules row then column. The inequality acts as
                // an exclusive or: at row 1, column 3, mask 0 applies ((1 + 3) % 2 == 0) and the
                // dark module turns light, while mask 1 does not apply and it stays dark.
                ASSERT_EQ(bits.getBit(j, i), original != rules[reference](i, j)) << reference << " " << i << "," << j;
                EXPECT_EQ(mask.appliesAt(i, j), rules[reference](i, j));
            }
        // Flipping the same modules twice must give back the starting matrix.
        mask.unmaskBitMatrix(bits, d);
        TBitMatrix restored(d);
        restored.setBit(3, 1, true);
        EXPECT_EQ(bits, restored) << reference;
    }
    for (const int reference : {-1, 8}) {
        try {
            TDataMask::forReference(reference);
            FAIL() << reference;
        } catch (const EArgumentError& e) {
            EXPECT_STREQ(e.what(), "Invalid arguments");
        }
    }
}
