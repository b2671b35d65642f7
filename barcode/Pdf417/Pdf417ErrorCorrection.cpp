// Reed-Solomon decoding over GF(929) with generator 3: the check codewords make the codeword
// polynomial (first codeword the highest power) vanish at 3^1 .. 3^k. Errors and erasures are found
// with Berlekamp-Massey started from the erasure locator, their values with Forney's formula.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "barcode/Pdf417/Pdf417Decoder.h"

namespace barcode::pdf417 {

namespace {

constexpr int kModulus = 929;
constexpr int kMaxCodewords = 928; // the largest symbol holds 928 codewords
constexpr int kReserve = 2;        // check codewords kept for detection only

struct TField {
    std::array<int, kModulus> exp{};
    std::array<int, kModulus> log{};
    constexpr TField() {
        int x = 1;
        for (int i = 0; i < kModulus - 1; ++i) {
            exp[static_cast<size_t>(i)] = x;
            log[static_cast<size_t>(x)] = i;
            x = x * 3 % kModulus;
        }
        exp[kModulus - 1] = 1;
    }
};

constexpr TField kField;

int add(int a, int b) { return (a + b) % kModulus; }
int sub(int a, int b) { return (a - b + kModulus) % kModulus; }
int mul(int a, int b) { return a * b % kModulus; }
// 3^e for any non-negative e.
int power(int e) { return kField.exp[static_cast<size_t>(e % (kModulus - 1))]; }
int inverse(int a) {
    return kField.exp[static_cast<size_t>((kModulus - 1 - kField.log[static_cast<size_t>(a)]) % (kModulus - 1))];
}

using TPoly = std::vector<int>; // coefficient i is the factor of x^i

int evaluate(const TPoly& p, int x) {
    int result = 0;
    for (size_t i = p.size(); i-- > 0;) result = add(mul(result, x), p[i]);
    return result;
}

int degree(const TPoly& p) {
    for (size_t i = p.size(); i-- > 0;)
        if (p[i] != 0) return static_cast<int>(i);
    return -1;
}

// The syndromes S_1..S_k (index 0 holds S_1); all zero for a valid codeword.
std::vector<int> syndromes(const std::vector<int>& codewords, int ecCodewords) {
    std::vector<int> s(static_cast<size_t>(ecCodewords));
    for (int j = 1; j <= ecCodewords; ++j) {
        const int x = power(j);
        int value = 0;
        for (int c : codewords) value = add(mul(value, x), c);
        s[static_cast<size_t>(j - 1)] = value;
    }
    return s;
}

} // namespace

bool correctErrors(std::vector<int>& codewords, const std::vector<int>& erasures, int ecCodewords) {
    const int n = static_cast<int>(codewords.size());
    if (ecCodewords < 1 || n > kMaxCodewords || ecCodewords >= n) return false;
    // Values outside the field are unknown as well.
    std::vector<bool> erased(static_cast<size_t>(n), false);
    for (int e : erasures)
        if (e >= 0 && e < n) erased[static_cast<size_t>(e)] = true;
    for (int i = 0; i < n; ++i)
        if (codewords[static_cast<size_t>(i)] < 0 || codewords[static_cast<size_t>(i)] >= kModulus)
            erased[static_cast<size_t>(i)] = true;
    const int limit = ecCodewords - kReserve;
    std::vector<int> erasedDegrees;
    for (int i = 0; i < n; ++i) {
        if (!erased[static_cast<size_t>(i)]) continue;
        codewords[static_cast<size_t>(i)] = 0;
        erasedDegrees.push_back(n - 1 - i);
    }
    const int f = static_cast<int>(erasedDegrees.size());
    if (f > limit) return false;

    const std::vector<int> s = syndromes(codewords, ecCodewords);
    bool clean = true;
    for (int v : s) clean = clean && v == 0;
    if (clean) return true; // erased positions held zeros, which is consistent

    // Erasure locator: product of (1 - X x).
    TPoly gamma{1};
    for (int d : erasedDegrees) {
        const int x = power(d);
        TPoly next(gamma.size() + 1, 0);
        for (size_t i = 0; i < gamma.size(); ++i) {
            next[i] = add(next[i], gamma[i]);
            next[i + 1] = sub(next[i + 1], mul(gamma[i], x));
        }
        gamma = std::move(next);
    }

    TPoly lambda = gamma;
    TPoly b = gamma;
    int l = f;
    for (int r = f + 1; r <= ecCodewords; ++r) {
        int delta = 0;
        for (int j = 0; j < static_cast<int>(lambda.size()) && r - j >= 1; ++j)
            delta = add(delta, mul(lambda[static_cast<size_t>(j)], s[static_cast<size_t>(r - j - 1)]));
        TPoly xb(b.size() + 1, 0);
        for (size_t i = 0; i < b.size(); ++i) xb[i + 1] = b[i];
        if (delta == 0) {
            b = std::move(xb);
            continue;
        }
        TPoly t(std::max(lambda.size(), xb.size()), 0);
        for (size_t i = 0; i < lambda.size(); ++i) t[i] = lambda[i];
        for (size_t i = 0; i < xb.size(); ++i) t[i] = sub(t[i], mul(delta, xb[i]));
        if (2 * l <= r + f - 1) {
            const int inv = inverse(delta);
            b.assign(lambda.size(), 0);
            for (size_t i = 0; i < lambda.size(); ++i) b[i] = mul(lambda[i], inv);
            l = r + f - l;
        } else {
            b = std::move(xb);
        }
        lambda = std::move(t);
    }
    const int errors = l - f;
    if (errors < 0 || 2 * errors + f > limit || degree(lambda) != l) return false;
    lambda.resize(static_cast<size_t>(l) + 1);

    // Roots among the symbol's positions.
    std::vector<int> positions;
    for (int i = 0; i < n; ++i) {
        const int d = n - 1 - i;
        if (evaluate(lambda, power(kModulus - 1 - d % (kModulus - 1))) == 0) positions.push_back(i);
    }
    if (static_cast<int>(positions.size()) != l) return false;

    // Evaluator S(x) Lambda(x) mod x^k and the derivative of Lambda.
    TPoly omega(static_cast<size_t>(ecCodewords), 0);
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = 0; j < lambda.size() && i + j < omega.size(); ++j)
            omega[i + j] = add(omega[i + j], mul(s[i], lambda[j]));
    TPoly derivative(lambda.size() > 1 ? lambda.size() - 1 : 1, 0);
    for (size_t j = 1; j < lambda.size(); ++j) derivative[j - 1] = mul(static_cast<int>(j % kModulus), lambda[j]);

    for (int i : positions) {
        const int d = n - 1 - i;
        const int xInverse = power(kModulus - 1 - d % (kModulus - 1));
        const int denominator = evaluate(derivative, xInverse);
        if (denominator == 0) return false;
        const int value = mul(evaluate(omega, xInverse), inverse(denominator));
        // Received = sent + error, and the error is -value.
        codewords[static_cast<size_t>(i)] = add(codewords[static_cast<size_t>(i)], value);
    }
    for (int v : syndromes(codewords, ecCodewords))
        if (v != 0) return false;
    return true;
}

} // namespace barcode::pdf417
