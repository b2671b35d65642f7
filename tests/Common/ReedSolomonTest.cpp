/*
 * Checks finite-field arithmetic first, then polynomials over those fields, then the Reed-Solomon
 * decoder that takes such a field. Results are compared with hand-known values or with an
 * independent calculation, such as bitwise multiplication or multiplying a quotient back. Decoder
 * tests take a valid block, mostly from the test encoder, damage a copy and let decode repair that
 * copy in place, so the original stays available for comparison. Random tests use fixed seeds,
 * which makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Common/Exceptions.h"
#include "tests/Common/ReedSolomonEncoder.h"

using namespace barcode;
using barcode::test_support::encode;

namespace {

// E must be named by the caller, while F is deduced from the lambda. An exception of an unrelated
// type is not caught here and reaches the test framework, which fails the test. ADD_FAILURE only
// records a failure and does not throw, so it cannot land in the catch block.
template <typename E, typename F>
void expectError(F&& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// The order matters: EveryFieldIsConsistent pairs these entries by index with its own list of
// sizes, so a new field must be added at the same place in both.
const std::vector<const TGenericGF*>& allFields() {
    static const std::vector<const TGenericGF*> fields{
        &TGenericGF::gF1024(),     &TGenericGF::gF4096(),          &TGenericGF::gF64(),
        &TGenericGF::gF16(),       &TGenericGF::gF256DataMatrix(), &TGenericGF::gF256QrCode(),
        &TGenericGF::gF64Second(), &TGenericGF::gF256Second()};
    return fields;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fields

TEST(GenericGFTest, TablesHaveTheKnownPowers) {
    // Alpha is 2, so alpha^8 is 256 reduced once by the field's polynomial: 0x100 ^ 0x11D = 0x1D =
    // 29.
    EXPECT_EQ(TGenericGF::gF256QrCode().exp(8), 29);
    // Alpha^254 is the inverse of alpha, because alpha^255 = 1. Doubling 142 gives 284, and 284 ^
    // 0x11D = 1.
    EXPECT_EQ(TGenericGF::gF256QrCode().exp(254), 142);
    EXPECT_EQ(TGenericGF::gF256DataMatrix().exp(8), 45);
    EXPECT_EQ(TGenericGF::gF256DataMatrix().exp(254), 150);
    EXPECT_EQ(TGenericGF::gF256QrCode().generatorBase(), 0);
    EXPECT_EQ(TGenericGF::gF256DataMatrix().generatorBase(), 1);
    EXPECT_EQ(TGenericGF::gF256QrCode().toString(), "GF(0x11D,256)");
    EXPECT_EQ(TGenericGF::gF4096().toString(), "GF(0x1069,4096)");
}

TEST(GenericGFTest, EveryFieldIsConsistent) {
    const std::vector<int> sizes{1024, 4096, 64, 16, 256, 256, 64, 256};
    for (size_t f = 0; f < allFields().size(); ++f) {
        const TGenericGF& field = *allFields()[f];
        SCOPED_TRACE(field.toString());
        ASSERT_EQ(field.size(), sizes[f]);
        // The powers repeat after size - 1 steps, so this exponent gives 1 again, as exponent 0
        // does. The loop below stops before it, or 1 would be counted as seen twice.
        EXPECT_EQ(field.exp(field.size() - 1), 1);
        // Indexed by element value. If size - 1 exponents give nonzero values without a repeat,
        // the powers of alpha reach every nonzero element, which log and inverse depend on.
        std::vector<bool> seen(static_cast<size_t>(field.size()), false);
        for (int i = 0; i < field.size() - 1; ++i) {
            const int a = field.exp(i);
            ASSERT_GT(a, 0);
            EXPECT_FALSE(seen[static_cast<size_t>(a)]) << "alpha is not primitive";
            seen[static_cast<size_t>(a)] = true;
            EXPECT_EQ(field.log(a), i);
            EXPECT_EQ(field.multiply(a, field.inverse(a)), 1);
            EXPECT_EQ(field.multiply(a, 0), 0);
            EXPECT_EQ(field.multiply(0, a), 0);
        }
        // multiply agrees with carry-less multiplication reduced by the primitive polynomial.
        const int primitive = std::stoi(field.toString().substr(5), nullptr, 16);
        // The polynomial comes from the field's own text: substr(5) drops "GF(0x" and stoi stops
        // at the comma, so "GF(0x11D,256)" yields 285. The strides 7 and 5 sample the pairs, as
        // trying them all would be slow for 4096 elements.
        for (int a = 1; a < field.size(); a += 7)
            for (int b = 1; b < field.size(); b += 5) {
                int product = 0;
                // Shift-and-add, with XOR as the addition. For 134 * 6 in the QR field, the low
                // bit of 6 is clear; 134 doubles to 268, reduced to 17, which is added; 17 doubles
                // to 34, also added; the result is 17 ^ 34 = 51.
                for (int shifted = a, rest = b; rest != 0; rest >>= 1) {
                    if (rest & 1) product ^= shifted;
                    shifted <<= 1;
                    // One XOR is enough, since a value below size is less than twice size after
                    // doubling.
                    if (shifted >= field.size()) shifted ^= primitive;
                }
                ASSERT_EQ(field.multiply(a, b), product) << a << " * " << b;
            }
    }
    // Equal size does not make two fields the same object. Polynomials compare fields by address,
    // so these accessors must not share an instance.
    EXPECT_NE(&TGenericGF::gF256DataMatrix(), &TGenericGF::gF256Second());
    EXPECT_NE(&TGenericGF::gF64(), &TGenericGF::gF64Second());
}

TEST(GenericGFTest, ArithmeticMisuseRaises) {
    const TGenericGF& field = TGenericGF::gF256QrCode();
    // The whole message is compared, so a change of wording in the library has to be made here
    // too.
    expectError<EArithmeticError>([&] { field.inverse(0); }, "Artithmetic Exception");
    expectError<EArgumentError>([&] { field.log(0); }, "wrong argument");
    expectError<EArgumentError>([&] { field.buildMonomial(-1, 3); }, "Wrong argument");
    expectError<EArgumentError>([&] { field.one().multiplyByMonomial(-1, 3); }, "Wrong arguments");
    // A polynomial holds at least one coefficient; even zero is stored as {0}, so an empty list is
    // refused.
    expectError<EArgumentError>([&] { TGenericGFPoly(field, {}); }, "Wrong arguments");
    expectError<EArgumentError>([&] { field.one().divide(field.zero()); }, "Divide by 0");
}

// ---------------------------------------------------------------------------------------------
// Polynomials

TEST(GenericGFPolyTest, CreationStripsLeadingZeros) {
    const TGenericGF& field = TGenericGF::gF256QrCode();
    // Stripping stops at the last coefficient, which leaves {0} with degree 0 rather than an empty
    // list.
    const TGenericGFPoly zero(field, {0, 0, 0});
    EXPECT_EQ(zero.coefficients(), std::vector<int>{0});
    EXPECT_EQ(zero.degree(), 0);
    EXPECT_TRUE(zero.isZero());
    // Coefficients run from the highest power down, so this is 5x + 1. getCoefficient takes the
    // power instead of the index and therefore counts from the back.
    const TGenericGFPoly poly(field, {0, 0, 5, 1});
    EXPECT_EQ(poly.coefficients(), (std::vector<int>{5, 1}));
    EXPECT_EQ(poly.degree(), 1);
    EXPECT_FALSE(poly.isZero());
    EXPECT_EQ(poly.getCoefficient(1), 5);
    EXPECT_EQ(poly.getCoefficient(0), 1);
    EXPECT_EQ(TGenericGFPoly(field, {7}).coefficients(), std::vector<int>{7});
}

TEST(GenericGFPolyTest, FieldsCompareByIdentity) {
    // The coefficients and field sizes match, which leaves the field's identity as the reason for
    // refusal.
    const TGenericGFPoly a(TGenericGF::gF256DataMatrix(), {1, 2});
    const TGenericGFPoly b(TGenericGF::gF256Second(), {1, 2});
    const std::string message = "GenericGFPolys do not have same GenericGF field";
    expectError<EArgumentError>([&] { a.addOrSubtract(b); }, message);
    expectError<EArgumentError>([&] { a.multiply(b); }, message);
    expectError<EArgumentError>([&] { a.divide(b); }, message);
}

TEST(GenericGFPolyTest, ArithmeticRules) {
    const TGenericGF& field = TGenericGF::gF256QrCode();
    // a is 3x^3 + 7x + 1 and b is 2x + 9; the gap at x^2 shows whether zero coefficients inside a
    // polynomial survive.
    const TGenericGFPoly a(field, {3, 0, 7, 1});
    const TGenericGFPoly b(field, {2, 9});

    EXPECT_EQ(a.multiply(1).coefficients(), a.coefficients());
    EXPECT_TRUE(a.multiply(0).isZero());
    EXPECT_EQ(a.multiply(2).coefficients(), (std::vector<int>{field.multiply(3, 2), 0, field.multiply(7, 2), 2}));
    EXPECT_EQ(a.multiplyByMonomial(2, 1).coefficients(), (std::vector<int>{3, 0, 7, 1, 0, 0}));
    // A zero factor must collapse to the zero polynomial, not to a row of zeros with a false
    // degree.
    EXPECT_TRUE(a.multiplyByMonomial(2, 0).isZero());
    EXPECT_EQ(field.buildMonomial(3, 4).coefficients(), (std::vector<int>{4, 0, 0, 0}));
    EXPECT_TRUE(field.buildMonomial(3, 0).isZero());

    // The shorter operand is aligned at the constant term, so only the last two coefficients
    // change: 7 ^ 2 = 5 and 1 ^ 9 = 8.
    EXPECT_EQ(a.addOrSubtract(b).coefficients(), (std::vector<int>{3, 0, 7 ^ 2, 1 ^ 9}));
    EXPECT_EQ(a.addOrSubtract(field.zero()).coefficients(), a.coefficients());
    EXPECT_EQ(field.zero().addOrSubtract(b).coefficients(), b.coefficients());
    EXPECT_TRUE(a.addOrSubtract(a).isZero());
    // Cancelling leading terms lowers the degree.
    EXPECT_EQ(a.addOrSubtract(TGenericGFPoly(field, {3, 5, 7, 0})).coefficients(), (std::vector<int>{5, 0, 1}));

    // (x + 1)(x + 1) = x^2 + 1 in characteristic two.
    const TGenericGFPoly xPlusOne(field, {1, 1});
    EXPECT_EQ(xPlusOne.multiply(xPlusOne).coefficients(), (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(a.multiply(field.zero()).isZero());

    // evaluateAt: the special points 0 and 1, and Horner's rule elsewhere.
    EXPECT_EQ(a.evaluateAt(0), 1);
    // Every power of 1 is 1, so the value is the XOR of the coefficients, here 5.
    EXPECT_EQ(a.evaluateAt(1), 3 ^ 7 ^ 1);
    const int x = 5;
    const int x2 = field.multiply(x, x);
    // The expected value is built from explicit powers, so it does not repeat Horner's steps.
    EXPECT_EQ(a.evaluateAt(x), field.multiply(3, field.multiply(x2, x)) ^ field.multiply(7, x) ^ 1);
}

TEST(GenericGFPolyTest, DivisionLeavesASmallerRemainder) {
    std::mt19937 random(7);
    for (const TGenericGF* field : {&TGenericGF::gF256QrCode(), &TGenericGF::gF16()}) {
        std::uniform_int_distribution<int> element(0, field->size() - 1);
        for (int round = 0; round < 50; ++round) {
            // Lengths cycle through 1 to 9 and 1 to 4, so some dividends are shorter than their
            // divisor and some divisors are constants.
            std::vector<int> ca(static_cast<size_t>(1 + round % 9)), cb(static_cast<size_t>(1 + round % 4));
            for (int& c : ca) c = element(random);
            for (int& c : cb) c = element(random);
            // A nonzero leading coefficient keeps the divisor from being zero, which divide
            // refuses.
            cb[0] = std::max(cb[0], 1);
            const TGenericGFPoly a(*field, ca), b(*field, cb);
            const auto [quotient, remainder] = a.divide(b);
            // The isZero test is needed for constant divisors: their remainder is zero with degree
            // 0, which is not below the divisor's degree 0.
            EXPECT_TRUE(remainder.isZero() || remainder.degree() < b.degree());
            // Compared with a.coefficients() and not ca, since ca may begin with zeros that
            // construction strips.
            EXPECT_EQ(quotient.multiply(b).addOrSubtract(remainder).coefficients(), a.coefficients());
        }
    }
}

TEST(GenericGFPolyTest, ToStringWritesPowersOfAlpha) {
    const TGenericGF& field = TGenericGF::gF256QrCode();
    // 2 = alpha, 3 = alpha^25, 4 = alpha^2.
    EXPECT_EQ(TGenericGFPoly(field, {1, 0, 2, 3}).toString(), "x^3 + ax + a^25");
    // A factor of 1 is left out before a power of x but written as the constant term.
    EXPECT_EQ(TGenericGFPoly(field, {4, 1, 1}).toString(), "a^2x^2 + x + 1");
    EXPECT_EQ(TGenericGFPoly(field, {2}).toString(), "a");
    EXPECT_EQ(field.zero().toString(), "");
}

// ---------------------------------------------------------------------------------------------
// Decoder

TEST(ReedSolomonDecoderTest, DataMatrixExampleBlockIsRestored) {
    // Three data codewords followed by five check codewords, enough to correct 5 / 2 = 2 errors.
    const std::vector<int> block{142, 164, 186, 114, 25, 5, 88, 102};
    const TReedSolomonDecoder decoder(TGenericGF::gF256DataMatrix());
    std::vector<int> received = block;
    EXPECT_TRUE(decoder.decode(received, 5));
    EXPECT_EQ(received, block);

    for (size_t i = 0; i < block.size(); ++i) {
        for (int delta : {1, 0x80, 0xFF}) {
            received = block;
            received[i] ^= delta;
            EXPECT_TRUE(decoder.decode(received, 5)) << "one change at " << i;
            EXPECT_EQ(received, block);
            for (size_t j = i + 1; j < block.size(); ++j) {
                received = block;
                received[i] ^= delta;
                received[j] = 0;
                // Were block[j] already 0, nothing would change there and the case would be the
                // single error tested above.
                if (received[j] == block[j]) continue;
                EXPECT_TRUE(decoder.decode(received, 5)) << "changes at " << i << " and " << j;
                EXPECT_EQ(received, block);
            }
        }
    }
}

TEST(ReedSolomonDecoderTest, CleanBlocksStayUntouched) {
    const TReedSolomonDecoder decoder(TGenericGF::gF256QrCode());
    std::vector<int> block = encode(TGenericGF::gF256QrCode(), {32, 91, 11, 120, 209, 114, 220}, 10);
    const std::vector<int> original = block;
    EXPECT_TRUE(decoder.decode(block, 10));
    EXPECT_EQ(block, original);
    // With no check codewords there is nothing to verify.
    std::vector<int> garbage{1, 2, 3};
    EXPECT_TRUE(decoder.decode(garbage, 0));
    EXPECT_EQ(garbage, (std::vector<int>{1, 2, 3}));
}

struct RandomBlockCase {
    const TGenericGF* field;
    int dataCount, ecCount;
};

class ReedSolomonRandomBlocks : public testing::TestWithParam<RandomBlockCase> {};

// Each round checks an intact block, then damage from one error up to two past the limit. With 7
// check codewords that means 1 to 5 errors, of which 1 to 3 must be repaired.
TEST_P(ReedSolomonRandomBlocks, CorrectsUpToHalfTheCheckCodewords) {
    const RandomBlockCase& c = GetParam();
    const TGenericGF& field = *c.field;
    const TReedSolomonDecoder decoder(field);
    // The seed comes from the case, so its data does not depend on which other cases run.
    std::mt19937 random(static_cast<unsigned>(c.dataCount * 1000 + c.ecCount));
    std::uniform_int_distribution<int> element(0, field.size() - 1);
    const int length = c.dataCount + c.ecCount;
    std::vector<int> positions(static_cast<size_t>(length));
    int uncorrectable = 0;

    for (int round = 0; round < 40; ++round) {
        std::vector<int> data(static_cast<size_t>(c.dataCount));
        for (int& d : data) d = element(random);
        const std::vector<int> block = encode(field, data, c.ecCount);
        std::vector<int> received = block;
        ASSERT_TRUE(decoder.decode(received, c.ecCount));
        ASSERT_EQ(received, block);

        for (int errors = 1; errors <= c.ecCount / 2 + 2; ++errors) {
            // Shuffling the list of all positions makes the chosen ones distinct; a position drawn
            // twice could undo its own damage and make the error count wrong.
            std::iota(positions.begin(), positions.end(), 0);
            std::shuffle(positions.begin(), positions.end(), random);
            received = block;
            for (int e = 0; e < errors && e < length; ++e) {
                int& value = received[static_cast<size_t>(positions[static_cast<size_t>(e)])];
                // The mask lies between 1 and size - 1, so the XOR always changes the value and,
                // with a power-of-two size, stays inside the field. An element of 255 in a field
                // of 256 gives 255 % 255 + 1 = 1.
                value ^= 1 + element(random) % (field.size() - 1);
            }
            const bool corrected = decoder.decode(received, c.ecCount);
            if (errors <= c.ecCount / 2) {
                ASSERT_TRUE(corrected) << errors << " errors";
                ASSERT_EQ(received, block);
            } else if (corrected) {
                // A block too damaged may land on another codeword, never on the original.
                EXPECT_NE(received, block);
                // Accepted output must be a codeword, so a second decode has to succeed and alter
                // nothing.
                std::vector<int> again = received;
                EXPECT_TRUE(decoder.decode(again, c.ecCount));
                EXPECT_EQ(again, received);
            } else {
                ++uncorrectable;
            }
        }
    }
    // Without at least one refusal, a decoder that reported success every time could go unnoticed.
    EXPECT_GT(uncorrectable, 0);
}

// The cases mix odd and even check counts and both generator bases. 225 + 30 = 255 is the longest
// block a field of 256 allows, and 1 + 2 leaves a single data codeword.
INSTANTIATE_TEST_SUITE_P(BothFields, ReedSolomonRandomBlocks,
                         testing::Values(RandomBlockCase{&TGenericGF::gF256QrCode(), 19, 7},
                                         RandomBlockCase{&TGenericGF::gF256QrCode(), 16, 10},
                                         RandomBlockCase{&TGenericGF::gF256QrCode(), 225, 30},
                                         RandomBlockCase{&TGenericGF::gF256QrCode(), 1, 2},
                                         RandomBlockCase{&TGenericGF::gF256DataMatrix(), 3, 5},
                                         RandomBlockCase{&TGenericGF::gF256DataMatrix(), 44, 28},
                                         RandomBlockCase{&TGenericGF::gF256DataMatrix(), 156, 62},
                                         RandomBlockCase{&TGenericGF::gF16(), 5, 6}));

TEST(ReedSolomonDecoderTest, LocationBeforeTheBlockFails) {
    // A short array whose syndromes are those of a single error at x^9: the error lies
    // before the first codeword.
    const TGenericGF& field = TGenericGF::gF256QrCode();
    // Encoding the single codeword 1 with two check codewords yields the generator polynomial itself.
    const TGenericGFPoly generator(field, encode(field, {1}, 2));
    const TGenericGFPoly errorAtNine = field.buildMonomial(9, 77);
    // Adding the remainder to 77x^9 gives a multiple of the generator, so both have the same
    // syndromes. The remainder has degree below 2 and fits in the short block.
    const std::vector<int> shortBlock = errorAtNine.divide(generator).second.coefficients();
    std::vector<int> received(5, 0);
    // The last codeword is the constant term, so the remainder is aligned to the end and the front
    // stays zero.
    std::copy(shortBlock.begin(), shortBlock.end(), received.end() - static_cast<long>(shortBlock.size()));
    const TReedSolomonDecoder decoder(field);
    // Five codewords cover x^4 to x^0; an error at x^9 would sit at index 5 - 1 - 9 = -5, so
    // decode must refuse it rather than write there.
    EXPECT_FALSE(decoder.decode(received, 2));
}

TEST(ReedSolomonDecoderTest, ArbitraryInputNeverFaults) {
    std::mt19937 random(11);
    for (const TGenericGF* field : {&TGenericGF::gF256QrCode(), &TGenericGF::gF256DataMatrix(), &TGenericGF::gF16()}) {
        const TReedSolomonDecoder decoder(*field);
        for (int round = 0; round < 300; ++round) {
            const int length = 1 + static_cast<int>(random() % 40);
            std::vector<int> received(static_cast<size_t>(length));
            for (int& v : received) v = static_cast<int>(random() % static_cast<unsigned>(field->size()));
            // The count may exceed the block length by up to 3, to try impossible requests too,
            // but stays below size - 1. A length of 1 gives counts from 0 to 4.
            const int twoS =
                static_cast<int>(random() % static_cast<unsigned>(std::min(length + 4, field->size() - 1)));
            std::vector<int> copy = received;
            // A refusal is a valid outcome for random input, so only accepted blocks are checked
            // further.
            if (decoder.decode(copy, twoS)) {
                // Whatever it accepted is now a codeword.
                std::vector<int> again = copy;
                EXPECT_TRUE(decoder.decode(again, twoS));
                EXPECT_EQ(again, copy);
            }
        }
    }
    const TReedSolomonDecoder decoder(TGenericGF::gF256QrCode());
    std::vector<int> empty;
    // Unusable input is reported as false, not by an exception: no codewords, a value of 300 or -1
    // outside 0 to 255, and more check codewords than the block or the field can hold.
    EXPECT_FALSE(decoder.decode(empty, 2));
    std::vector<int> outOfField{1, 300, 2, 3};
    EXPECT_FALSE(decoder.decode(outOfField, 2));
    std::vector<int> negative{1, -1, 2, 3};
    EXPECT_FALSE(decoder.decode(negative, 2));
    std::vector<int> tooManyChecks{1, 2, 3};
    EXPECT_FALSE(decoder.decode(tooManyChecks, 256));
}
