/*
 * Implements finite-field arithmetic with power and logarithm tables, and polynomials whose
 * coefficients are elements of such a field. The field turns a product into a sum of logarithms,
 * and the polynomials call it for each coefficient product, while addition and subtraction are
 * both XOR. Coefficients are stored from the highest degree down without leading zeros, which the
 * degree, the alignment of sums and the end of a division rely on. Each polynomial points to its
 * field, so the field must outlive it, and two operands must share the same field object.
 */
#include "barcode/Common/ReedSolomon/GenericGF.h"

#include <algorithm>
#include <cstdio>

#include "barcode/Common/Exceptions.h"

namespace barcode {

namespace {

// Compares addresses, so two fields with equal parameters still count as different.
void checkSameField(const TGenericGFPoly& a, const TGenericGFPoly& b) {
    if (&a.field() != &b.field()) throw EArgumentError("GenericGFPolys do not have same GenericGF field");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGenericGF

TGenericGF::TGenericGF(int primitive, int size, int genBase)
    : FExpTable(static_cast<size_t>(size), 0), FGeneratorBase(genBase), FLogTable(static_cast<size_t>(size), 0),
      FPrimitive(primitive), FSize(size) {
    // Entry i becomes the i-th power of 2. With primitive 0x13 and size 16 the powers run 1, 2, 4,
    // 8, and then 16 is reduced to 16 ^ 19 = 3. The mask requires size to be a power of two.
    int x = 1;
    for (int i = 0; i < size; ++i) {
        FExpTable[static_cast<size_t>(i)] = x;
        x <<= 1;
        if (x >= size) x = (x ^ primitive) & (size - 1);
    }
    // Stops before the last entry, where the powers have come round to 1 again; including it would
    // set the logarithm of 1 to size - 1 instead of 0. The entry for 0 is only a filler, since 0
    // has no logarithm.
    for (int i = 0; i < size - 1; ++i) FLogTable[static_cast<size_t>(FExpTable[static_cast<size_t>(i)])] = i;
    // These polynomials keep the address of this object, so the field must stay where it was
    // built.
    FZero = std::make_unique<TGenericGFPoly>(*this, std::vector<int>{0});
    FOne = std::make_unique<TGenericGFPoly>(*this, std::vector<int>{1});
}

// The static local is built on the first call and then shared, so each caller gets the same
// address and checkSameField accepts their polynomials together.
const TGenericGF& TGenericGF::gF1024() {
    static const TGenericGF field(0x409, 1024, 1);
    return field;
}
const TGenericGF& TGenericGF::gF4096() {
    static const TGenericGF field(0x1069, 4096, 1);
    return field;
}
const TGenericGF& TGenericGF::gF64() {
    static const TGenericGF field(0x43, 64, 1);
    return field;
}
const TGenericGF& TGenericGF::gF16() {
    static const TGenericGF field(0x13, 16, 1);
    return field;
}
const TGenericGF& TGenericGF::gF256DataMatrix() {
    static const TGenericGF field(0x12D, 256, 1);
    return field;
}
// With generator base 0 the decoder evaluates its syndromes from power 0 on and leaves out the
// final factor in the error magnitudes.
const TGenericGF& TGenericGF::gF256QrCode() {
    static const TGenericGF field(0x11D, 256, 0);
    return field;
}
// Polynomials over this field cannot be combined with those over gF64, although the tables are
// equal.
const TGenericGF& TGenericGF::gF64Second() {
    static const TGenericGF field(0x43, 64, 1);
    return field;
}
const TGenericGF& TGenericGF::gF256Second() {
    static const TGenericGF field(0x12D, 256, 1);
    return field;
}

int TGenericGF::exp(int a) const {
    // The exponent is not reduced; size - 1 is the largest one accepted and gives 1, like exponent
    // 0.
    if (a < 0 || a >= FSize) throw EArgumentError("wrong argument");
    return FExpTable[static_cast<size_t>(a)];
}

int TGenericGF::log(int a) const {
    if (a <= 0 || a >= FSize) throw EArgumentError("wrong argument");
    return FLogTable[static_cast<size_t>(a)];
}

int TGenericGF::inverse(int a) const {
    if (a <= 0 || a >= FSize) throw EArithmeticError("Artithmetic Exception");
    // Uses a^(size - 1) = 1. In the field of size 16, the element 2 has logarithm 1, so entry 14
    // gives 9, and 2 times 9 is 1. For the element 1 the index is size - 1, which is why the table
    // has that last entry.
    return FExpTable[static_cast<size_t>(FSize - FLogTable[static_cast<size_t>(a)] - 1)];
}

int TGenericGF::multiply(int a, int b) const {
    // Zero must be handled before the tables are used. This also precedes the range check, so 0
    // times a value outside the field gives 0 without an error.
    if (a == 0 || b == 0) return 0;
    if (a < 0 || a >= FSize || b < 0 || b >= FSize) throw EArgumentError("wrong argument");
    // Both logarithms are below size - 1, so one subtraction reduces their sum modulo size - 1.
    int logSum = FLogTable[static_cast<size_t>(a)] + FLogTable[static_cast<size_t>(b)];
    if (logSum >= FSize - 1) logSum -= FSize - 1;
    return FExpTable[static_cast<size_t>(logSum)];
}

TGenericGFPoly TGenericGF::buildMonomial(int degree, int coefficient) const {
    if (degree < 0) throw EArgumentError("Wrong argument");
    if (coefficient == 0) return *FZero;
    std::vector<int> coefficients(static_cast<size_t>(degree) + 1, 0);
    // The leading coefficient comes first: degree 3 with coefficient 5 is stored as {5, 0, 0, 0}.
    coefficients[0] = coefficient;
    return TGenericGFPoly(*this, std::move(coefficients));
}

std::string TGenericGF::toString() const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(FPrimitive));
    return "GF(0x" + std::string(hex) + "," + std::to_string(FSize) + ")";
}

// ---------------------------------------------------------------------------------------------
// TGenericGFPoly

TGenericGFPoly::TGenericGFPoly(const TGenericGF& field, std::vector<int> coefficients)
    : FCoefficients(std::move(coefficients)), FField(&field) {
    if (FCoefficients.empty()) throw EArgumentError("Wrong arguments");
    // {0, 0, 3, 1} becomes {3, 1}, and all zeros become {0}. The first coefficient is therefore
    // zero only for the zero polynomial, which is all that isZero tests; its degree counts as 0.
    if (FCoefficients.size() > 1 && FCoefficients[0] == 0) {
        const auto firstNonZero =
            std::find_if(FCoefficients.begin(), FCoefficients.end(), [](int c) { return c != 0; });
        if (firstNonZero == FCoefficients.end())
            FCoefficients.assign(1, 0);
        else
            FCoefficients.erase(FCoefficients.begin(), firstNonZero);
    }
}

int TGenericGFPoly::getCoefficient(int degree) const {
    // The constant term is last, so in {3, 1} degree 1 is index 0. A negative degree or one above
    // the polynomial's own raises the error.
    const int index = static_cast<int>(FCoefficients.size()) - 1 - degree;
    if (index < 0 || index >= static_cast<int>(FCoefficients.size())) throw EArgumentError("Wrong argument");
    return FCoefficients[static_cast<size_t>(index)];
}

int TGenericGFPoly::evaluateAt(int a) const {
    if (a == 0) return FCoefficients.back();
    // All powers of 1 are 1, so the value is the XOR of the coefficients and no table is needed.
    if (a == 1) {
        int result = 0;
        for (int c : FCoefficients) result ^= c;
        return result;
    }
    // Horner's scheme from the leading coefficient down: {3, 1} at 2 in the field of size 16 gives
    // 2 * 3 = 6, then 6 ^ 1 = 7.
    int result = FCoefficients[0];
    for (size_t i = 1; i < FCoefficients.size(); ++i) result = FField->multiply(a, result) ^ FCoefficients[i];
    return result;
}

TGenericGFPoly TGenericGFPoly::addOrSubtract(const TGenericGFPoly& other) const {
    checkSameField(*this, other);
    if (isZero()) return other;
    if (other.isZero()) return *this;

    const std::vector<int>& larger =
        FCoefficients.size() >= other.FCoefficients.size() ? FCoefficients : other.FCoefficients;
    const std::vector<int>& smaller = &larger == &FCoefficients ? other.FCoefficients : FCoefficients;
    std::vector<int> sum = larger;
    // Shifts the shorter operand so that the constant terms line up: {1, 0, 2} plus {3, 1} gives
    // {1, 3, 3}. With equal lengths the leading terms may cancel, and the constructor then strips
    // them.
    const size_t lengthDiff = larger.size() - smaller.size();
    for (size_t i = 0; i < smaller.size(); ++i) sum[lengthDiff + i] ^= smaller[i];
    return TGenericGFPoly(*FField, std::move(sum));
}

TGenericGFPoly TGenericGFPoly::multiply(const TGenericGFPoly& other) const {
    checkSameField(*this, other);
    if (isZero() || other.isZero()) return FField->zero();
    const std::vector<int>& a = FCoefficients;
    const std::vector<int>& b = other.FCoefficients;
    // Index i + j collects the products of equal degree, as both operands run from the highest
    // degree down.
    std::vector<int> product(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) product[i + j] ^= FField->multiply(a[i], b[j]);
    return TGenericGFPoly(*FField, std::move(product));
}

TGenericGFPoly TGenericGFPoly::multiply(int scalar) const {
    if (scalar == 0) return FField->zero();
    if (scalar == 1) return *this;
    std::vector<int> product(FCoefficients.size());
    for (size_t i = 0; i < FCoefficients.size(); ++i) product[i] = FField->multiply(FCoefficients[i], scalar);
    return TGenericGFPoly(*FField, std::move(product));
}

TGenericGFPoly TGenericGFPoly::multiplyByMonomial(int degree, int coefficient) const {
    if (degree < 0) throw EArgumentError("Wrong arguments");
    if (coefficient == 0) return FField->zero();
    // Raising the degree only appends zeros: {3, 1} times x^2 is {3, 1, 0, 0}.
    std::vector<int> product(FCoefficients.size() + static_cast<size_t>(degree), 0);
    for (size_t i = 0; i < FCoefficients.size(); ++i) product[i] = FField->multiply(FCoefficients[i], coefficient);
    return TGenericGFPoly(*FField, std::move(product));
}

std::pair<TGenericGFPoly, TGenericGFPoly> TGenericGFPoly::divide(const TGenericGFPoly& other) const {
    checkSameField(*this, other);
    if (other.isZero()) throw EArgumentError("Divide by 0");

    TGenericGFPoly quotient = FField->zero();
    TGenericGFPoly remainder = *this;
    const int inverseDenominatorLeadingTerm = FField->inverse(other.getCoefficient(other.degree()));
    // The zero test is needed because the zero polynomial has degree 0: with a constant divisor
    // the degree test alone would stay true for ever.
    while (remainder.degree() >= other.degree() && !remainder.isZero()) {
        const int degreeDifference = remainder.degree() - other.degree();
        // This scale makes the divisor's leading term equal the remainder's, so the XOR below
        // cancels it and the degree falls. For {1, 0, 1} by {1, 1} the remainder goes to {1, 1}
        // and then {0}, with the quotient {1, 1}.
        const int scale = FField->multiply(remainder.getCoefficient(remainder.degree()), inverseDenominatorLeadingTerm);
        quotient = quotient.addOrSubtract(FField->buildMonomial(degreeDifference, scale));
        remainder = remainder.addOrSubtract(other.multiplyByMonomial(degreeDifference, scale));
    }
    return {std::move(quotient), std::move(remainder)};
}

std::string TGenericGFPoly::toString() const {
    std::string result;
    for (int degree = this->degree(); degree >= 0; --degree) {
        const int coefficient = getCoefficient(degree);
        // Zero terms must be skipped before log, which raises an error for 0. The zero polynomial
        // therefore gives an empty string.
        if (coefficient == 0) continue;
        if (!result.empty()) result += " + ";
        // A coefficient of 1 is written only for the constant term. Over the field of size 16, {3,
        // 1, 0} prints as "a^4x^2 + x".
        if (degree == 0 || coefficient != 1) {
            const int alphaPower = FField->log(coefficient);
            if (alphaPower == 0)
                result += '1';
            else if (alphaPower == 1)
                result += 'a';
            else
                result += "a^" + std::to_string(alphaPower);
        }
        if (degree == 1)
            result += 'x';
        else if (degree >= 2)
            result += "x^" + std::to_string(degree);
    }
    return result;
}

} // namespace barcode
