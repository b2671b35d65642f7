/*
 * Implements the bit image as one vector of words, with each row starting on a fresh word so that
 * rows can be copied, filled and scanned word by word. Row y begins at y * FRowSize, and getRow
 * and setRow move rows to and from TBitArray, which rotate180 uses for its mirroring. The searches
 * skip zero words and find the exact column by counting zero bits in the first word that has any
 * set.
 */
#include "barcode/Common/BitMatrix.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "barcode/Common/Exceptions.h"

namespace barcode {

TBitMatrix::TBitMatrix(int width, int height) {
    if (width < 1 || height < 1) throw EArgumentError("Both dimensions must be greater than 0");
    FWidth = width;
    FHeight = height;
    // Width 33 takes two words per row; the 31 spare bits at the end lie outside the picture.
    FRowSize = (width + 31) >> 5;
    FBits.assign(static_cast<size_t>(FRowSize) * static_cast<size_t>(height), 0);
}

void TBitMatrix::clear() { std::fill(FBits.begin(), FBits.end(), 0u); }

TBitMatrix TBitMatrix::fromSquareRows(const std::vector<std::vector<bool>>& rows) {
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
    // The sums are made in 64 bits so that a large left or top plus its size cannot overflow int
    // and slip past the bounds test.
    if (int64_t{top} + height > FHeight || int64_t{left} + width > FWidth)
        throw EArgumentError("The region must fit inside the matrix");
    // A word at a time: the first and last words of each row in part, the ones between whole.
    const int last = left + width - 1, bottom = top + height;
    const int firstWord = left >> 5, lastWord = last >> 5;
    // Left 5 and width 40 give last 44: the first word takes bits 5 to 31 and the second bits 0 to
    // 12, 27 + 13 = 40 columns.
    const uint32_t firstMask = ~0u << (left & 31), lastMask = ~0u >> (31 - (last & 31));
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = FBits.data() + index(0, y);
        if (firstWord == lastWord) {
            // A region inside one word needs both limits at once, hence the intersection of the
            // masks.
            row[firstWord] |= firstMask & lastMask;
            continue;
        }
        row[firstWord] |= firstMask;
        for (int w = firstWord + 1; w < lastWord; ++w) row[w] = ~0u;
        row[lastWord] |= lastMask;
    }
}

// A wider row keeps its own size; clearing it first leaves the words beyond this matrix's row
// white.
TBitArray& TBitMatrix::getRow(int y, TBitArray& row) const {
    if (row.size() < FWidth)
        row = TBitArray(FWidth);
    else
        row.clear();
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(FRowSize);
    for (int x = 0; x < FRowSize; ++x) row.setBulk(x << 5, FBits[offset + static_cast<size_t>(x)]);
    return row;
}

// Copies whole words, including bits past the width; a row with fewer words leaves the rest of the
// matrix row unchanged.
void TBitMatrix::setRow(int y, const TBitArray& row) {
    const auto& words = row.bits();
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(FRowSize);
    for (size_t i = 0; i < static_cast<size_t>(FRowSize) && i < words.size(); ++i) FBits[offset + i] = words[i];
}

// Swaps each row with its counterpart from the other end, reversing both. Both are read before
// either is written, so with height 5 the middle row 2, paired with itself, is still reversed
// exactly once. The arrays have exactly FWidth bits, which makes reverse map column x to FWidth -
// 1 - x.
void TBitMatrix::rotate180() {
    TBitArray top(FWidth), bottom(FWidth);
    for (int i = 0; i < (FHeight + 1) / 2; ++i) {
        getRow(i, top);
        getRow(FHeight - 1 - i, bottom);
        top.reverse();
        bottom.reverse();
        setRow(i, bottom);
        setRow(FHeight - 1 - i, top);
    }
}

// Gives the leftmost set pixel of the topmost row that has one; lower rows may reach further left.
std::vector<int> TBitMatrix::getTopLeftOnBit() const {
    size_t k = 0;
    while (k < FBits.size() && FBits[k] == 0) ++k;
    if (k == FBits.size()) return {};
    const int y = static_cast<int>(k / static_cast<size_t>(FRowSize));
    const int x = static_cast<int>(k % static_cast<size_t>(FRowSize)) * 32 + std::countr_zero(FBits[k]);
    return {x, y};
}

std::vector<int> TBitMatrix::getBottomRightOnBit() const {
    size_t k = FBits.size();
    while (k > 0 && FBits[k - 1] == 0) --k;
    if (k == 0) return {};
    --k;
    const int y = static_cast<int>(k / static_cast<size_t>(FRowSize));
    // The highest set bit is the rightmost pixel of the word, so leading zeros are counted back
    // from column 31.
    const int x = static_cast<int>(k % static_cast<size_t>(FRowSize)) * 32 + 31 - std::countl_zero(FBits[k]);
    return {x, y};
}

std::vector<int> TBitMatrix::getEnclosingRectangle() const {
    int left = FWidth, top = FHeight, right = -1, bottom = -1;
    for (int y = 0; y < FHeight; ++y) {
        for (int x32 = 0; x32 < FRowSize; ++x32) {
            const uint32_t word =
                FBits[static_cast<size_t>(y) * static_cast<size_t>(FRowSize) + static_cast<size_t>(x32)];
            if (word == 0) continue;
            bottom = std::max(bottom, y);
            top = std::min(top, y);
            const int start = x32 * 32;
            // Only a word that starts left of the current edge can move it, and the right edge is
            // tested likewise.
            if (start < left) left = std::min(left, start + std::countr_zero(word));
            if (start + 31 > right) right = std::max(right, start + 31 - std::countl_zero(word));
        }
    }
    // A blank image leaves right and bottom at -1 and returns nothing. The sizes are differences
    // of inclusive coordinates, so columns 3 to 7 give 4 and a single pixel gives 0.
    if (right - left < 0 || bottom - top < 0) return {};
    return {left, top, right - left, bottom - top};
}

// Computed unsigned so that overflow wraps, which signed arithmetic would not guarantee.
int32_t TBitMatrix::getHashCode() const {
    uint32_t h = static_cast<uint32_t>(FWidth);
    h = 31 * h + static_cast<uint32_t>(FWidth);
    h = 31 * h + static_cast<uint32_t>(FHeight);
    h = 31 * h + static_cast<uint32_t>(FRowSize);
    for (uint32_t w : FBits) h = 31 * h + w;
    return static_cast<int32_t>(h);
}

std::string TBitMatrix::toString() const {
    std::string s;
    s.reserve(static_cast<size_t>(FHeight) * static_cast<size_t>(FWidth + 2));
    for (int y = 0; y < FHeight; ++y) {
        for (int x = 0; x < FWidth; ++x) s += getBit(x, y) ? '*' : '.';
        s += "\r\n";
    }
    return s;
}

} // namespace barcode
