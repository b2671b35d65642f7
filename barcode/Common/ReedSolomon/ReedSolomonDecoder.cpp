#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"

#include <optional>
#include <utility>
#include <vector>

namespace barcode {

namespace {

struct TKeyEquationSolution {
    TGenericGFPoly sigma; // error locator
    TGenericGFPoly omega; // error evaluator
};

// Euclidean algorithm on a and b until the remainder's degree drops below R div 2.
std::optional<TKeyEquationSolution> solveKeyEquation(const TGenericGF& field, TGenericGFPoly a, TGenericGFPoly b,
                                                     int R) {
    if (a.degree() < b.degree()) std::swap(a, b);
    TGenericGFPoly rLast = std::move(a);
    TGenericGFPoly r = std::move(b);
    TGenericGFPoly tLast = field.zero();
    TGenericGFPoly t = field.one();

    while (r.degree() >= R / 2) {
        TGenericGFPoly rLastLast = std::move(rLast);
        TGenericGFPoly tLastLast = std::move(tLast);
        rLast = std::move(r);
        tLast = std::move(t);

        if (rLast.isZero()) return std::nullopt;
        auto [q, remainder] = rLastLast.divide(rLast);
        r = std::move(remainder);
        t = q.multiply(tLast).addOrSubtract(tLastLast);

        if (r.degree() >= rLast.degree()) return std::nullopt;
    }

    const int sigmaTildeAtZero = t.getCoefficient(0);
    if (sigmaTildeAtZero == 0) return std::nullopt;
    const int inverse = field.inverse(sigmaTildeAtZero);
    return TKeyEquationSolution{t.multiply(inverse), r.multiply(inverse)};
}

// Chien search: the inverses of the locator's roots, or nothing when their number differs from its degree.
std::optional<std::vector<int>> searchErrorLocations(const TGenericGF& field, const TGenericGFPoly& errorLocator) {
    const int numErrors = errorLocator.degree();
    if (numErrors == 1) return std::vector<int>{errorLocator.getCoefficient(1)};
    std::vector<int> result;
    result.reserve(static_cast<size_t>(numErrors));
    for (int i = 1; i < field.size() && static_cast<int>(result.size()) < numErrors; ++i)
        if (errorLocator.evaluateAt(i) == 0) result.push_back(field.inverse(i));
    if (static_cast<int>(result.size()) != numErrors || numErrors == 0) return std::nullopt;
    return result;
}

// Forney's formula.
std::vector<int> computeErrorMagnitudes(const TGenericGF& field, const TGenericGFPoly& errorEvaluator,
                                        const std::vector<int>& errorLocations) {
    std::vector<int> result(errorLocations.size());
    for (size_t i = 0; i < errorLocations.size(); ++i) {
        const int xiInverse = field.inverse(errorLocations[i]);
        int denominator = 1;
        for (size_t j = 0; j < errorLocations.size(); ++j) {
            if (i == j) continue;
            // 1 + X_j / X_i: adding 1 flips the lowest bit.
            const int term = field.multiply(errorLocations[j], xiInverse);
            denominator = field.multiply(denominator, term ^ 1);
        }
        result[i] = field.multiply(errorEvaluator.evaluateAt(xiInverse), field.inverse(denominator));
        if (field.generatorBase() != 0) result[i] = field.multiply(result[i], xiInverse);
    }
    return result;
}

} // namespace

bool TReedSolomonDecoder::decode(std::vector<int>& received, int twoS) const {
    const TGenericGF& gf = *FField;
    // Values outside the field, an empty block or more check symbols than the field can
    // evaluate cannot be decoded.
    if (received.empty() || twoS < 0 || twoS >= gf.size()) return false;
    for (int value : received)
        if (value < 0 || value >= gf.size()) return false;

    const TGenericGFPoly poly(gf, received);
    std::vector<int> syndromeCoefficients(static_cast<size_t>(twoS), 0);
    bool noError = true;
    for (int i = 0; i < twoS; ++i) {
        const int eval = poly.evaluateAt(gf.exp(i + gf.generatorBase()));
        syndromeCoefficients[static_cast<size_t>(twoS - 1 - i)] = eval;
        if (eval != 0) noError = false;
    }
    if (noError) return true;

    const TGenericGFPoly syndrome(gf, std::move(syndromeCoefficients));
    const auto sigmaOmega = solveKeyEquation(gf, gf.buildMonomial(twoS, 1), syndrome, twoS);
    if (!sigmaOmega) return false;
    const auto errorLocations = searchErrorLocations(gf, sigmaOmega->sigma);
    if (!errorLocations) return false;
    // A degree-1 locator names its location directly; 0 is no field element's inverse.
    for (int location : *errorLocations)
        if (location == 0) return false;
    const std::vector<int> errorMagnitudes = computeErrorMagnitudes(gf, sigmaOmega->omega, *errorLocations);

    const int length = static_cast<int>(received.size());
    std::vector<int> corrected = received;
    for (size_t i = 0; i < errorLocations->size(); ++i) {
        const int position = length - 1 - gf.log((*errorLocations)[i]);
        if (position < 0) return false;
        corrected[static_cast<size_t>(position)] ^= errorMagnitudes[i];
    }
    // With more errors than the check symbols can fix, the locator may still have all its roots
    // inside the block and yield a word that is no codeword; such a block is uncorrectable.
    const TGenericGFPoly correctedPoly(gf, corrected);
    for (int i = 0; i < twoS; ++i)
        if (correctedPoly.evaluateAt(gf.exp(i + gf.generatorBase())) != 0) return false;
    received = std::move(corrected);
    return true;
}

bool TReedSolomonDecoder::correctDataCodewords(std::vector<uint8_t>& codewordBytes, int numDataCodewords) const {
    std::vector<int> codewordInts(codewordBytes.begin(), codewordBytes.end());
    if (!decode(codewordInts, static_cast<int>(codewordBytes.size()) - numDataCodewords)) return false;
    // Only the data codewords are needed afterwards.
    for (int i = 0; i < numDataCodewords; ++i)
        codewordBytes[static_cast<size_t>(i)] = static_cast<uint8_t>(codewordInts[static_cast<size_t>(i)]);
    return true;
}

} // namespace barcode
