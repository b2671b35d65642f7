#pragma once
// A systematic Reed-Solomon encoder for making test and benchmark blocks: the data followed by
// the remainder of data(x)·x^ecCount divided by the generator polynomial whose roots are
// alpha^base .. alpha^(base + ecCount - 1), computed with a shift register.

#include <algorithm>
#include <vector>

#include "barcode/Common/ReedSolomon/GenericGF.h"

namespace barcode::test_support {

inline std::vector<int> encode(const TGenericGF& field, const std::vector<int>& data, int ecCount) {
    // Generator coefficients, highest power first, starting with g(x) = 1.
    std::vector<int> generator{1};
    for (int i = 0; i < ecCount; ++i) {
        const int root = field.exp(i + field.generatorBase());
        std::vector<int> next(generator.size() + 1, 0);
        for (size_t j = 0; j < generator.size(); ++j) {
            next[j] ^= generator[j];                           // times x
            next[j + 1] ^= field.multiply(generator[j], root); // times root (minus = plus)
        }
        generator = next;
    }
    std::vector<int> remainder(static_cast<size_t>(ecCount), 0);
    for (int value : data) {
        const int feedback = value ^ remainder[0];
        std::rotate(remainder.begin(), remainder.begin() + 1, remainder.end());
        remainder.back() = 0;
        for (int j = 0; j < ecCount; ++j)
            remainder[static_cast<size_t>(j)] ^= field.multiply(feedback, generator[static_cast<size_t>(j) + 1]);
    }
    std::vector<int> block = data;
    block.insert(block.end(), remainder.begin(), remainder.end());
    return block;
}

} // namespace barcode::test_support
