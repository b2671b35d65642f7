#pragma once
// A two-dimensional bit image: the binarized picture, or the sampled module grid of a symbol.
// Rows of (width + 31) / 32 words, least significant bit first; a set bit is black.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "barcode/Common/BitArray.h"

namespace barcode {

class TBitMatrix {
public:
    TBitMatrix(int width, int height); // raises "Both dimensions must be greater than 0"
    explicit TBitMatrix(int dimension) : TBitMatrix(dimension, dimension) {}
    // A square matrix of rows.size() modules a side from rows of booleans (true = black); longer
    // rows are cut to that size, shorter ones leave the rest white. `rows` must not be empty.
    static TBitMatrix fromSquareRows(const std::vector<std::vector<bool>>& rows);

    int width() const { return FWidth; }
    int height() const { return FHeight; }
    int rowSize() const { return FRowSize; }

    // A coordinate pair outside the matrix reads as white.
    bool getBit(int x, int y) const {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return false;
        return (FBits[index(x, y)] >> (x & 31)) & 1u;
    }
    void setBit(int x, int y, bool value) {
        if (value)
            FBits[index(x, y)] |= 1u << (x & 31);
        else
            FBits[index(x, y)] &= ~(1u << (x & 31));
    }
    // Whether any pixel x of row y with first <= x <= last is set; pixels outside the matrix are white.
    bool anySetInRow(int y, int first, int last) const { return firstSetInRow(y, first, last) >= 0; }
    // The first / last set pixel x of row y with first <= x <= last; -1 when there is none.
    int firstSetInRow(int y, int first, int last) const {
        if (!clipRow(y, first, last)) return -1;
        const uint32_t* row = FBits.data() + index(0, y);
        for (int w = first >> 5; w <= last >> 5; ++w)
            if (const uint32_t word = row[w] & wordMask(w, first, last)) return (w << 5) + std::countr_zero(word);
        return -1;
    }
    int lastSetInRow(int y, int first, int last) const {
        if (!clipRow(y, first, last)) return -1;
        const uint32_t* row = FBits.data() + index(0, y);
        for (int w = last >> 5; w >= first >> 5; --w)
            if (const uint32_t word = row[w] & wordMask(w, first, last)) return (w << 5) + 31 - std::countl_zero(word);
        return -1;
    }
    // The same down column x, for rows first to last.
    bool anySetInColumn(int x, int first, int last) const {
        if (x < 0 || x >= FWidth) return false;
        if (first < 0) first = 0;
        if (last >= FHeight) last = FHeight - 1;
        const uint32_t* word = FBits.data() + index(x, 0);
        const int shift = x & 31;
        for (int y = first; y <= last; ++y)
            if ((word[static_cast<size_t>(y) * static_cast<size_t>(FRowSize)] >> shift) & 1u) return true;
        return false;
    }
    void flip(int x, int y) { FBits[index(x, y)] ^= 1u << (x & 31); }
    // Pixels x .. x + 7 of row y (all inside the matrix) take bits 0 .. 7 of `eight`, as eight
    // setBit calls would.
    void setEight(int x, int y, uint32_t eight) {
        const size_t i = index(x, y);
        const int shift = x & 31;
        eight &= 0xFFu;
        FBits[i] = (FBits[i] & ~(0xFFu << shift)) | (eight << shift);
        if (shift > 24) {
            // The run continues in the next word.
            FBits[i + 1] = (FBits[i + 1] & ~(0xFFu >> (32 - shift))) | (eight >> (32 - shift));
        }
    }
    void clear();
    void setRegion(int left, int top, int width, int height);

    // Row y; `row` is reused when it is at least as wide as the matrix, otherwise replaced.
    TBitArray& getRow(int y, TBitArray& row) const;
    void setRow(int y, const TBitArray& row);
    void rotate180();

    // [x, y] of the first / last set pixel in word order, or empty.
    std::vector<int> getTopLeftOnBit() const;
    std::vector<int> getBottomRightOnBit() const;
    // [left, top, right - left, bottom - top] of the set pixels, or empty.
    std::vector<int> getEnclosingRectangle() const;

    const std::vector<uint32_t>& bits() const { return FBits; }

    bool operator==(const TBitMatrix& other) const = default;
    int32_t getHashCode() const;
    std::string toString() const; // "*" set, "." clear, rows ended by CR LF

private:
    // Limits [first, last] to the matrix's columns; false when row y is outside or nothing is left.
    bool clipRow(int y, int& first, int& last) const {
        if (y < 0 || y >= FHeight) return false;
        first = first < 0 ? 0 : first;
        last = last >= FWidth ? FWidth - 1 : last;
        return first <= last;
    }
    // The bits of word w that lie within columns first to last.
    static uint32_t wordMask(int w, int first, int last) {
        uint32_t mask = ~0u;
        if (w == first >> 5) mask &= ~0u << (first & 31);
        if (w == last >> 5) mask &= ~0u >> (31 - (last & 31));
        return mask;
    }
    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(FRowSize) + static_cast<size_t>(x >> 5);
    }

    std::vector<uint32_t> FBits;
    int FHeight;
    int FRowSize;
    int FWidth;
};

} // namespace barcode
