#include "barcode/Common/BitMatrix.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "barcode/Exceptions.h"

namespace barcode {

TBitMatrix::TBitMatrix(int width, int height) {
    if (width < 1 || height < 1) throw EArgumentError("Both dimensions must be greater than 0");
    Fwidth = width;
    Fheight = height;
    FrowSize = (width + 31) >> 5;
    Fbits.assign(static_cast<size_t>(FrowSize) * static_cast<size_t>(height), 0);
}

void TBitMatrix::clear() { std::fill(Fbits.begin(), Fbits.end(), 0u); }

TBitMatrix TBitMatrix::FromSquareRows(const std::vector<std::vector<bool>>& rows) {
    const int dimension = static_cast<int>(rows.size());
    TBitMatrix bits(dimension);
    for (int y = 0; y < dimension; ++y) {
        const std::vector<bool>& row = rows[static_cast<size_t>(y)];
        const int columns = std::min(dimension, static_cast<int>(row.size()));
        for (int x = 0; x < columns; ++x)
            if (row[static_cast<size_t>(x)]) bits.setBit(x, y, true);
    }
    return bits;
}

void TBitMatrix::setRegion(int left, int top, int width, int height) {
    if (top < 0 || left < 0) throw EArgumentError("Left and top must be non-negative");
    if (height < 1 || width < 1) throw EArgumentError("Height and width must be at least 1");
    if (int64_t{top} + height > Fheight || int64_t{left} + width > Fwidth)
        throw EArgumentError("The region must fit inside the matrix");
    const int right = left + width, bottom = top + height;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) Fbits[index(x, y)] |= 1u << (x & 31);
}

TBitArray& TBitMatrix::getRow(int y, TBitArray& row) const {
    if (row.Size() < Fwidth)
        row = TBitArray(Fwidth);
    else
        row.clear();
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(FrowSize);
    for (int x = 0; x < FrowSize; ++x) row.setBulk(x << 5, Fbits[offset + static_cast<size_t>(x)]);
    return row;
}

void TBitMatrix::setRow(int y, const TBitArray& row) {
    const auto& words = row.Bits();
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(FrowSize);
    for (size_t i = 0; i < static_cast<size_t>(FrowSize) && i < words.size(); ++i) Fbits[offset + i] = words[i];
}

void TBitMatrix::Rotate180() {
    TBitArray top(Fwidth), bottom(Fwidth);
    for (int i = 0; i < (Fheight + 1) / 2; ++i) {
        getRow(i, top);
        getRow(Fheight - 1 - i, bottom);
        top.Reverse();
        bottom.Reverse();
        setRow(i, bottom);
        setRow(Fheight - 1 - i, top);
    }
}

std::vector<int> TBitMatrix::getTopLeftOnBit() const {
    size_t k = 0;
    while (k < Fbits.size() && Fbits[k] == 0) ++k;
    if (k == Fbits.size()) return {};
    const int y = static_cast<int>(k / static_cast<size_t>(FrowSize));
    const int x = static_cast<int>(k % static_cast<size_t>(FrowSize)) * 32 + std::countr_zero(Fbits[k]);
    return {x, y};
}

std::vector<int> TBitMatrix::getBottomRightOnBit() const {
    size_t k = Fbits.size();
    while (k > 0 && Fbits[k - 1] == 0) --k;
    if (k == 0) return {};
    --k;
    const int y = static_cast<int>(k / static_cast<size_t>(FrowSize));
    const int x = static_cast<int>(k % static_cast<size_t>(FrowSize)) * 32 + 31 - std::countl_zero(Fbits[k]);
    return {x, y};
}

std::vector<int> TBitMatrix::getEnclosingRectangle() const {
    int left = Fwidth, top = Fheight, right = -1, bottom = -1;
    for (int y = 0; y < Fheight; ++y) {
        for (int x32 = 0; x32 < FrowSize; ++x32) {
            const uint32_t word = Fbits[static_cast<size_t>(y) * static_cast<size_t>(FrowSize) + static_cast<size_t>(x32)];
            if (word == 0) continue;
            bottom = std::max(bottom, y);
            top = std::min(top, y);
            const int start = x32 * 32;
            if (start < left) left = std::min(left, start + std::countr_zero(word));
            if (start + 31 > right) right = std::max(right, start + 31 - std::countl_zero(word));
        }
    }
    if (right - left < 0 || bottom - top < 0) return {};
    return {left, top, right - left, bottom - top};
}

int32_t TBitMatrix::GetHashCode() const {
    uint32_t h = static_cast<uint32_t>(Fwidth);
    h = 31 * h + static_cast<uint32_t>(Fwidth);
    h = 31 * h + static_cast<uint32_t>(Fheight);
    h = 31 * h + static_cast<uint32_t>(FrowSize);
    for (uint32_t w : Fbits) h = 31 * h + w;
    return static_cast<int32_t>(h);
}

std::string TBitMatrix::ToString() const {
    std::string s;
    s.reserve(static_cast<size_t>(Fheight) * static_cast<size_t>(Fwidth + 2));
    for (int y = 0; y < Fheight; ++y) {
        for (int x = 0; x < Fwidth; ++x) s += getBit(x, y) ? '*' : '.';
        s += "\r\n";
    }
    return s;
}

} // namespace barcode
