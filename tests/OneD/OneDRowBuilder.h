#pragma once
// Builds bit rows and pictures of one-dimensional symbols for the reader tests.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/Model/BinaryBitmap.h"
#include "barcode/Common/BitArray.h"
#include "barcode/Model/HybridBinarizer.h"
#include "barcode/OneD/Code128Reader.h"
#include "barcode/OneD/UPCEANReader.h"
#include "barcode/Model/RGBLuminanceSource.h"

namespace barcode::test {

// A row described module by module, then widened to pixels.
class TModuleRow {
public:
    // Runs of alternating colour, the first one dark when darkFirst.
    TModuleRow& runs(std::span<const int> widths, bool darkFirst) {
        bool dark = darkFirst;
        for (int width : widths) {
            modules.insert(modules.end(), static_cast<size_t>(width), dark);
            dark = !dark;
        }
        return *this;
    }
    TModuleRow& light(int count) {
        modules.insert(modules.end(), static_cast<size_t>(count), false);
        return *this;
    }
    TModuleRow& dark(int count) {
        modules.insert(modules.end(), static_cast<size_t>(count), true);
        return *this;
    }
    int size() const { return static_cast<int>(modules.size()); }

    TBitArray toBits(int scale = 1) const {
        TBitArray row(size() * scale);
        for (int i = 0; i < size() * scale; ++i) row.setBit(i, modules[static_cast<size_t>(i / scale)]);
        return row;
    }
    // A picture of `height` identical rows, dark modules black.
    std::vector<uint8_t> toLuminances(int scale, int height) const {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < size() * scale; ++x)
                pixels.push_back(modules[static_cast<size_t>(x / scale)] ? 0 : 255);
        return pixels;
    }

    std::vector<bool> modules;
};

inline std::unique_ptr<TBinaryBitmap> bitmapFromLuminances(std::vector<uint8_t> pixels, int width, int height) {
    auto source = TRGBLuminanceSource::fromLuminances(std::move(pixels), width, height);
    return std::make_unique<TBinaryBitmap>(std::make_unique<THybridBinarizer>(source));
}

// Code 128 symbol values (start value first, no check value, no Stop) with quiet zones of 10
// modules; the check value is computed unless one is given.
inline TModuleRow code128Row(const std::vector<int>& values, int checkOverride = -1) {
    const auto& patterns = TCode128Reader::symbolPatterns();
    TModuleRow row;
    row.light(10);
    int check = values.empty() ? 0 : values[0];
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) check += static_cast<int>(i) * values[i];
        row.runs(std::span<const int>(patterns[static_cast<size_t>(values[i])].data(), 6), true);
    }
    row.runs(
        std::span<const int>(patterns[static_cast<size_t>(checkOverride >= 0 ? checkOverride : check % 103)].data(), 6),
        true);
    row.runs(patterns[106], true);
    row.light(10);
    return row;
}

// The standard EAN/UPC check digit for the digits before it.
inline char upceanCheckDigit(std::string_view digits) {
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// One digit of 7 modules starting with a space: odd (set A), even (set B) or right-hand (set C).
enum class TDigitSet { ODD, EVEN, RIGHT };
inline void appendDigit(TModuleRow& row, int digit, TDigitSet set) {
    const int index = digit + (set == TDigitSet::EVEN ? 10 : 0);
    const auto& pattern = TUPCEANReader::ODD_EVEN_DIGIT_PATTERNS[static_cast<size_t>(index)];
    row.runs(pattern, set == TDigitSet::RIGHT);
}

// An EAN-13 symbol of 13 digits; `parity` overrides the left-hand parity bit set (bit 5 first, set = even).
inline TModuleRow ean13Row(std::string_view digits, int parity = -1, int quiet = 10) {
    static constexpr std::array<int, 10> kParity = {0, 11, 13, 14, 19, 25, 28, 21, 22, 26};
    if (parity < 0) parity = kParity[static_cast<size_t>(digits[0] - '0')];
    TModuleRow row;
    row.light(quiet).runs(TUPCEANReader::EDGE_GUARD, true);
    for (int i = 0; i < 6; ++i)
        appendDigit(row, digits[static_cast<size_t>(i) + 1] - '0',
                    (parity >> (5 - i)) & 1 ? TDigitSet::EVEN : TDigitSet::ODD);
    row.runs(TUPCEANReader::CENTRE_GUARD, false);
    for (int i = 0; i < 6; ++i) appendDigit(row, digits[static_cast<size_t>(i) + 7] - '0', TDigitSet::RIGHT);
    row.runs(TUPCEANReader::EDGE_GUARD, true);
    return row;
}

inline TModuleRow ean8Row(std::string_view digits, bool withCentreGuard = true) {
    TModuleRow row;
    row.light(10).runs(TUPCEANReader::EDGE_GUARD, true);
    for (int i = 0; i < 4; ++i) appendDigit(row, digits[static_cast<size_t>(i)] - '0', TDigitSet::ODD);
    if (withCentreGuard) row.runs(TUPCEANReader::CENTRE_GUARD, false);
    for (int i = 4; i < 8; ++i) appendDigit(row, digits[static_cast<size_t>(i)] - '0', TDigitSet::RIGHT);
    row.runs(TUPCEANReader::EDGE_GUARD, true);
    return row;
}

// A UPC-E symbol of six digits with the given parity bit set; the end guard starts with a space.
inline TModuleRow upceRow(std::string_view six, int parity) {
    TModuleRow row;
    row.light(10).runs(TUPCEANReader::EDGE_GUARD, true);
    for (int i = 0; i < 6; ++i)
        appendDigit(row, six[static_cast<size_t>(i)] - '0', (parity >> (5 - i)) & 1 ? TDigitSet::EVEN : TDigitSet::ODD);
    static constexpr std::array<int, 6> kEndGuard = {1, 1, 1, 1, 1, 1};
    row.runs(kEndGuard, false);
    return row;
}

// An add-on after a gap: guard 1-1-2, then the digits with the given parity bits (bit n-1 first)
// and a two-module separator between them.
inline void appendAddOn(TModuleRow& row, std::string_view digits, int parity, int gap = 9) {
    static constexpr std::array<int, 3> kGuard = {1, 1, 2};
    row.light(gap).runs(kGuard, true);
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0) row.light(1).dark(1);
        appendDigit(row, digits[static_cast<size_t>(i)] - '0',
                    (parity >> (n - 1 - i)) & 1 ? TDigitSet::EVEN : TDigitSet::ODD);
    }
}

// The parity bits that make a valid five-digit add-on of these digits.
inline int fiveDigitAddOnParity(std::string_view digits) {
    static constexpr std::array<int, 10> kParity = {24, 20, 18, 17, 12, 6, 3, 10, 9, 5};
    int odd = 0, even = 0;
    for (size_t i = 0; i < 5; ++i) (i % 2 == 0 ? odd : even) += digits[i] - '0';
    return kParity[static_cast<size_t>((3 * odd + 9 * even) % 10)];
}

} // namespace barcode::test
