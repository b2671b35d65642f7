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

    const std::vector<int>& coefficients() const { return Fcoefficients; }
    const TGenericGF& Field() const { return *Ffield; }
    int degree() const { return static_cast<int>(Fcoefficients.size()) - 1; }
    bool isZero() const { return Fcoefficients[0] == 0; }
    int getCoefficient(int degree) const;
    int evaluateAt(int a) const;

    TGenericGFPoly addOrSubtract(const TGenericGFPoly& other) const;
    TGenericGFPoly multiply(const TGenericGFPoly& other) const;
    TGenericGFPoly multiply(int scalar) const;
    TGenericGFPoly multiplyByMonomial(int degree, int coefficient) const;
    std::pair<TGenericGFPoly, TGenericGFPoly> divide(const TGenericGFPoly& other) const; // quotient, remainder
    std::string ToString() const;

private:
    std::vector<int> Fcoefficients;
    const TGenericGF* Ffield;
};

class TGenericGF {
public:
    TGenericGF(int primitive, int size, int genBase);
    TGenericGF(const TGenericGF&) = delete; // fields compare by identity
    TGenericGF& operator=(const TGenericGF&) = delete;

    // The shared read-only fields.
    static const TGenericGF& GF256_QR_CODE();
    static const TGenericGF& GF256_DATA_MATRIX();
    static const TGenericGF& GF1024();
    static const TGenericGF& GF4096();
    static const TGenericGF& GF64();
    static const TGenericGF& GF16();
    // Separate instances with the parameters of GF64 and GF256_DATA_MATRIX; they are different fields.
    static const TGenericGF& GF64_SECOND();
    static const TGenericGF& GF256_SECOND();

    static int addOrSubtract(int a, int b) { return a ^ b; }
    int exp(int a) const;
    int log(int a) const;     // raises "wrong argument" for 0
    int inverse(int a) const; // raises "Artithmetic Exception" for 0
    int multiply(int a, int b) const;
    TGenericGFPoly buildMonomial(int degree, int coefficient) const;

    int GeneratorBase() const { return FGeneratorBase; }
    int size() const { return Fsize; }
    const TGenericGFPoly& Zero() const { return *FZero; }
    const TGenericGFPoly& One() const { return *FOne; }
    std::string ToString() const;

private:
    std::vector<int> FexpTable;
    int FGeneratorBase;
    std::vector<int> FlogTable;
    std::unique_ptr<TGenericGFPoly> FZero;
    std::unique_ptr<TGenericGFPoly> FOne;
    int Fprimitive;
    int Fsize;
};

} // namespace barcode
