#pragma once
// The least squares the Aztec locator fits its perspectives with (to the ring edges of the core and
// to the reference grid crossings), and the product of two 3x3 matrices that carries a fit back
// into pixels. Internal to the Aztec locator.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace barcode::aztec {

// Normal equations of a linear least-squares problem in eight unknowns.
class TLeastSquares8 {
public:
    void add(const std::array<double, 8>& row, double rhs) {
        for (size_t i = 0; i < 8; ++i) {
            for (size_t j = 0; j < 8; ++j) FAta[i][j] += row[i] * row[j];
            FAtb[i] += row[i] * rhs;
        }
    }

    std::optional<std::array<double, 8>> solve() const {
        std::array<std::array<double, 9>, 8> m{};
        double largest = 0;
        for (size_t i = 0; i < 8; ++i) {
            for (size_t j = 0; j < 8; ++j) {
                m[i][j] = FAta[i][j];
                largest = std::max(largest, std::abs(m[i][j]));
            }
            m[i][8] = FAtb[i];
        }
        if (!(largest > 0) || !std::isfinite(largest)) return std::nullopt;
        for (size_t col = 0; col < 8; ++col) {
            size_t pivot = col;
            for (size_t r = col + 1; r < 8; ++r)
                if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
            if (!(std::abs(m[pivot][col]) > largest * 1e-13)) return std::nullopt;
            std::swap(m[col], m[pivot]);
            for (size_t r = 0; r < 8; ++r) {
                if (r == col) continue;
                const double f = m[r][col] / m[col][col];
                if (f == 0) continue;
                for (size_t c = col; c < 9; ++c) m[r][c] -= f * m[col][c];
            }
        }
        std::array<double, 8> x{};
        for (size_t i = 0; i < 8; ++i) {
            x[i] = m[i][8] / m[i][i];
            if (!std::isfinite(x[i])) return std::nullopt;
        }
        return x;
    }

private:
    std::array<std::array<double, 8>, 8> FAta{};
    std::array<double, 8> FAtb{};
};

using TMatrix3 = std::array<double, 9>;

inline TMatrix3 multiply(const TMatrix3& a, const TMatrix3& b) {
    TMatrix3 c{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            for (size_t k = 0; k < 3; ++k) c[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return c;
}

} // namespace barcode::aztec
