#pragma once
// Arithmetic in GF(2^m) and immutable polynomials over such a field.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace barcode {

class TGenericGF;

class TGenericGFPoly {
public:
    // Raises "Wrong arguments" for an empty array; strips leading zeros.
    TGenericGFPoly(const TGenericGF& field, std::vector<int> coefficients);

    const std::vector<int>& coefficients() const { return FCoefficients; }
    const TGenericGF& field() const { return *FField; }
    int degree() const { return static_cast<int>(FCoefficients.size()) - 1; }
    bool isZero() const { return FCoefficients[0] == 0; }
    int getCoefficient(int degree) const;
    int evaluateAt(int a) const;

    TGenericGFPoly addOrSubtract(const TGenericGFPoly& other) const;
    TGenericGFPoly multiply(const TGenericGFPoly& other) const;
    TGenericGFPoly multiply(int scalar) const;
    TGenericGFPoly multiplyByMonomial(int degree, int coefficient) const;
    std::pair<TGenericGFPoly, TGenericGFPoly> divide(const TGenericGFPoly& other) const; // quotient, remainder
    std::string toString() const;

private:
    std::vector<int> FCoefficients;
    const TGenericGF* FField;
};

class TGenericGF {
public:
    TGenericGF(int primitive, int size, int genBase);
    TGenericGF(const TGenericGF&) = delete; // fields compare by identity
    TGenericGF& operator=(const TGenericGF&) = delete;

    // The shared read-only fields.
    static const TGenericGF& gF256QrCode();
    static const TGenericGF& gF256DataMatrix();
    static const TGenericGF& gF1024();
    static const TGenericGF& gF4096();
    static const TGenericGF& gF64();
    static const TGenericGF& gF16();
    // Separate instances with the parameters of GF64 and GF256_DATA_MATRIX; they are different fields.
    static const TGenericGF& gF64Second();
    static const TGenericGF& gF256Second();

    static int addOrSubtract(int a, int b) { return a ^ b; }
    int exp(int a) const;
    int log(int a) const;     // raises "wrong argument" for 0
    int inverse(int a) const; // raises "Artithmetic Exception" for 0
    int multiply(int a, int b) const;
    TGenericGFPoly buildMonomial(int degree, int coefficient) const;

    int generatorBase() const { return FGeneratorBase; }
    int size() const { return FSize; }
    const TGenericGFPoly& zero() const { return *FZero; }
    const TGenericGFPoly& one() const { return *FOne; }
    std::string toString() const;

private:
    std::vector<int> FExpTable;
    int FGeneratorBase;
    std::vector<int> FLogTable;
    std::unique_ptr<TGenericGFPoly> FZero;
    std::unique_ptr<TGenericGFPoly> FOne;
    int FPrimitive;
    int FSize;
};

} // namespace barcode
