#include "barcode/Common/ReedSolomon/GenericGF.h"

#include <algorithm>
#include <cstdio>

#include "barcode/Exceptions.h"

namespace barcode {

namespace {

void checkSameField(const TGenericGFPoly& a, const TGenericGFPoly& b) {
    if (&a.Field() != &b.Field()) throw EArgumentError("GenericGFPolys do not have same GenericGF field");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGenericGF

TGenericGF::TGenericGF(int primitive, int size, int genBase)
    : FexpTable(static_cast<size_t>(size), 0), FGeneratorBase(genBase), FlogTable(static_cast<size_t>(size), 0),
      Fprimitive(primitive), Fsize(size) {
    int x = 1;
    for (int i = 0; i < size; ++i) {
        FexpTable[static_cast<size_t>(i)] = x;
        x <<= 1;
        if (x >= size) x = (x ^ primitive) & (size - 1);
    }
    for (int i = 0; i < size - 1; ++i) FlogTable[static_cast<size_t>(FexpTable[static_cast<size_t>(i)])] = i;
    FZero = std::make_unique<TGenericGFPoly>(*this, std::vector<int>{0});
    FOne = std::make_unique<TGenericGFPoly>(*this, std::vector<int>{1});
}

const TGenericGF& TGenericGF::GF1024() {
    static const TGenericGF field(0x409, 1024, 1);
    return field;
}
const TGenericGF& TGenericGF::GF4096() {
    static const TGenericGF field(0x1069, 4096, 1);
    return field;
}
const TGenericGF& TGenericGF::GF64() {
    static const TGenericGF field(0x43, 64, 1);
    return field;
}
const TGenericGF& TGenericGF::GF16() {
    static const TGenericGF field(0x13, 16, 1);
    return field;
}
const TGenericGF& TGenericGF::GF256_DATA_MATRIX() {
    static const TGenericGF field(0x12D, 256, 1);
    return field;
}
const TGenericGF& TGenericGF::GF256_QR_CODE() {
    static const TGenericGF field(0x11D, 256, 0);
    return field;
}
const TGenericGF& TGenericGF::GF64_SECOND() {
    static const TGenericGF field(0x43, 64, 1);
    return field;
}
const TGenericGF& TGenericGF::GF256_SECOND() {
    static const TGenericGF field(0x12D, 256, 1);
    return field;
}

int TGenericGF::exp(int a) const {
    if (a < 0 || a >= Fsize) throw EArgumentError("wrong argument");
    return FexpTable[static_cast<size_t>(a)];
}

int TGenericGF::log(int a) const {
    if (a <= 0 || a >= Fsize) throw EArgumentError("wrong argument");
    return FlogTable[static_cast<size_t>(a)];
}

int TGenericGF::inverse(int a) const {
    if (a <= 0 || a >= Fsize) throw EArithmeticError("Artithmetic Exception");
    return FexpTable[static_cast<size_t>(Fsize - FlogTable[static_cast<size_t>(a)] - 1)];
}

int TGenericGF::multiply(int a, int b) const {
    if (a == 0 || b == 0) return 0;
    if (a < 0 || a >= Fsize || b < 0 || b >= Fsize) throw EArgumentError("wrong argument");
    // Both logarithms are below size - 1, so one subtraction reduces their sum modulo size - 1.
    int logSum = FlogTable[static_cast<size_t>(a)] + FlogTable[static_cast<size_t>(b)];
    if (logSum >= Fsize - 1) logSum -= Fsize - 1;
    return FexpTable[static_cast<size_t>(logSum)];
}

TGenericGFPoly TGenericGF::buildMonomial(int degree, int coefficient) const {
    if (degree < 0) throw EArgumentError("Wrong argument");
    if (coefficient == 0) return *FZero;
    std::vector<int> coefficients(static_cast<size_t>(degree) + 1, 0);
    coefficients[0] = coefficient;
    return TGenericGFPoly(*this, std::move(coefficients));
}

std::string TGenericGF::ToString() const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(Fprimitive));
    return "GF(0x" + std::string(hex) + "," + std::to_string(Fsize) + ")";
}

// ---------------------------------------------------------------------------------------------
// TGenericGFPoly

TGenericGFPoly::TGenericGFPoly(const TGenericGF& field, std::vector<int> coefficients)
    : Fcoefficients(std::move(coefficients)), Ffield(&field) {
    if (Fcoefficients.empty()) throw EArgumentError("Wrong arguments");
    if (Fcoefficients.size() > 1 && Fcoefficients[0] == 0) {
        const auto firstNonZero = std::find_if(Fcoefficients.begin(), Fcoefficients.end(), [](int c) { return c != 0; });
        if (firstNonZero == Fcoefficients.end())
            Fcoefficients.assign(1, 0);
        else
            Fcoefficients.erase(Fcoefficients.begin(), firstNonZero);
    }
}

int TGenericGFPoly::getCoefficient(int degree) const {
    const int index = static_cast<int>(Fcoefficients.size()) - 1 - degree;
    if (index < 0 || index >= static_cast<int>(Fcoefficients.size())) throw EArgumentError("Wrong argument");
    return Fcoefficients[static_cast<size_t>(index)];
}

int TGenericGFPoly::evaluateAt(int a) const {
    if (a == 0) return Fcoefficients.back();
    if (a == 1) {
        int result = 0;
        for (int c : Fcoefficients) result ^= c;
        return result;
    }
    int result = Fcoefficients[0];
    for (size_t i = 1; i < Fcoefficients.size(); ++i) result = Ffield->multiply(a, result) ^ Fcoefficients[i];
    return result;
}

TGenericGFPoly TGenericGFPoly::addOrSubtract(const TGenericGFPoly& other) const {
    checkSameField(*this, other);
    if (isZero()) return other;
    if (other.isZero()) return *this;

    const std::vector<int>& larger = Fcoefficients.size() >= other.Fcoefficients.size() ? Fcoefficients
                                                                                        : other.Fcoefficients;
    const std::vector<int>& smaller = &larger == &Fcoefficients ? other.Fcoefficients : Fcoefficients;
    std::vector<int> sum = larger;
    const size_t lengthDiff = larger.size() - smaller.size();
    for (size_t i = 0; i < smaller.size(); ++i) sum[lengthDiff + i] ^= smaller[i];
    return TGenericGFPoly(*Ffield, std::move(sum));
}

TGenericGFPoly TGenericGFPoly::multiply(const TGenericGFPoly& other) const {
    checkSameField(*this, other);
    if (isZero() || other.isZero()) return Ffield->Zero();
    const std::vector<int>& a = Fcoefficients;
    const std::vector<int>& b = other.Fcoefficients;
    std::vector<int> product(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) product[i + j] ^= Ffield->multiply(a[i], b[j]);
    return TGenericGFPoly(*Ffield, std::move(product));
}

TGenericGFPoly TGenericGFPoly::multiply(int scalar) const {
    if (scalar == 0) return Ffield->Zero();
    if (scalar == 1) return *this;
    std::vector<int> product(Fcoefficients.size());
    for (size_t i = 0; i < Fcoefficients.size(); ++i) product[i] = Ffield->multiply(Fcoefficients[i], scalar);
    return TGenericGFPoly(*Ffield, std::move(product));
}

TGenericGFPoly TGenericGFPoly::multiplyByMonomial(int degree, int coefficient) const {
    if (degree < 0) throw EArgumentError("Wrong arguments");
    if (coefficient == 0) return Ffield->Zero();
    std::vector<int> product(Fcoefficients.size() + static_cast<size_t>(degree), 0);
    for (size_t i = 0; i < Fcoefficients.size(); ++i) product[i] = Ffield->multiply(Fcoefficients[i], coefficient);
    return TGenericGFPoly(*Ffield, std::move(product));
}

std::pair<TGenericGFPoly, TGenericGFPoly> TGenericGFPoly::divide(const TGenericGFPoly& other) const {
    checkSameField(*this, other);
    if (other.isZero()) throw EArgumentError("Divide by 0");

    TGenericGFPoly quotient = Ffield->Zero();
    TGenericGFPoly remainder = *this;
    const int inverseDenominatorLeadingTerm = Ffield->inverse(other.getCoefficient(other.degree()));
    while (remainder.degree() >= other.degree() && !remainder.isZero()) {
        const int degreeDifference = remainder.degree() - other.degree();
        const int scale = Ffield->multiply(remainder.getCoefficient(remainder.degree()), inverseDenominatorLeadingTerm);
        quotient = quotient.addOrSubtract(Ffield->buildMonomial(degreeDifference, scale));
        remainder = remainder.addOrSubtract(other.multiplyByMonomial(degreeDifference, scale));
    }
    return {std::move(quotient), std::move(remainder)};
}

std::string TGenericGFPoly::ToString() const {
    std::string result;
    for (int degree = this->degree(); degree >= 0; --degree) {
        const int coefficient = getCoefficient(degree);
        if (coefficient == 0) continue;
        if (!result.empty()) result += " + ";
        if (degree == 0 || coefficient != 1) {
            const int alphaPower = Ffield->log(coefficient);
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
