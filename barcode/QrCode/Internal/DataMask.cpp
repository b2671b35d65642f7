/*
 * Gives each of the eight mask references its own rule on row i and column j, and flips the
 * modules where the rule holds. forReference picks a shared rule object, whose appliesAt then
 * drives unmaskBitMatrix over the grid.
 */
#include "barcode/QrCode/Internal/DataMask.h"

#include <array>

#include "barcode/Common/Exceptions.h"

namespace barcode::qrcode {

namespace {

// Row and column indices are never negative, so % and / behave like mod and div.
class TDataMask000 final : public TDataMask {
public:
    bool appliesAt(int i, int j) const override { return ((i + j) & 1) == 0; }
};

class TDataMask001 final : public TDataMask {
public:
    bool appliesAt(int i, int /*j*/) const override { return (i & 1) == 0; }
};

class TDataMask010 final : public TDataMask {
public:
    bool appliesAt(int /*i*/, int j) const override { return j % 3 == 0; }
};

class TDataMask011 final : public TDataMask {
public:
    bool appliesAt(int i, int j) const override { return (i + j) % 3 == 0; }
};

class TDataMask100 final : public TDataMask {
public:
    // Makes a checkerboard of blocks two rows high and three columns wide: (2, 3) gives 1 + 1 and
    // is flipped, (0, 3) gives 0 + 1 and is not.
    bool appliesAt(int i, int j) const override { return (((i / 2) + (j / 3)) & 1) == 0; }
};

class TDataMask101 final : public TDataMask {
public:
    bool appliesAt(int i, int j) const override {
        const int product = i * j;
        // Neither term is negative, so the sum is 0 only when the product is a multiple of 6.
        return (product & 1) + product % 3 == 0;
    }
};

class TDataMask110 final : public TDataMask {
public:
    bool appliesAt(int i, int j) const override {
        const int product = i * j;
        // Only the parity of the sum counts: product 1 gives 1 + 1 and is flipped, product 3 gives
        // 1 + 0 and is not.
        return (((product & 1) + product % 3) & 1) == 0;
    }
};

class TDataMask111 final : public TDataMask {
public:
    bool appliesAt(int i, int j) const override { return ((((i + j) & 1) + (i * j) % 3) & 1) == 0; }
};

} // namespace

const TDataMask& TDataMask::forReference(int reference) {
    // The masks hold no state and live until the program ends, so callers may share and keep the
    // reference.
    static const TDataMask000 mask000;
    static const TDataMask001 mask001;
    static const TDataMask010 mask010;
    static const TDataMask011 mask011;
    static const TDataMask100 mask100;
    static const TDataMask101 mask101;
    static const TDataMask110 mask110;
    static const TDataMask111 mask111;
    // The position in this array is the mask reference, so the order must not change.
    static const std::array<const TDataMask*, 8> DATA_MASKS = {&mask000, &mask001, &mask010, &mask011,
                                                               &mask100, &mask101, &mask110, &mask111};
    if (reference < 0 || reference > 7) throw EArgumentError("Invalid arguments");
    return *DATA_MASKS[static_cast<size_t>(reference)];
}

void TDataMask::unmaskBitMatrix(TBitMatrix& bits, int dimension) const {
    for (int i = 0; i < dimension; ++i)
        for (int j = 0; j < dimension; ++j)
            if (appliesAt(i, j)) bits.flip(j, i);
}

} // namespace barcode::qrcode
