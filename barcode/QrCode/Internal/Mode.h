#pragma once
// The four-bit mode indicators that introduce the segments of a QR bit stream.

#include <array>
#include <string>

namespace barcode::qrcode {

class TMode {
public:
    constexpr TMode(int bits, const char* name, std::array<int, 3> countBits, bool hasCounts)
        : FBits(bits), FName(name), FCharacterCountBitsForVersions(countBits), FHasCounts(hasCounts) {}

    int bits() const { return FBits; }
    std::string name() const { return FName; }
    std::string toString() const { return FName; }

    // The mode with this indicator; raises EArgumentError "Invalid arguments" for any other value.
    static const TMode& forBits(int bits);

    // Width of the character count for versions 1-9, 10-26 and 27-40; raises EArgumentError
    // "Character count doesn't apply to this mode" for modes without a count.
    int getCharacterCountBits(int versionNumber) const;

    bool operator==(const TMode& other) const { return FBits == other.FBits; }

    static const TMode TERMINATOR;
    static const TMode NUMERIC;
    static const TMode ALPHANUMERIC;
    static const TMode STRUCTURED_APPEND;
    static const TMode BYTE;
    static const TMode ECI;
    static const TMode KANJI;
    static const TMode FNC1_FIRST_POSITION;
    static const TMode FNC1_SECOND_POSITION;
    static const TMode HANZI;

private:
    int FBits;
    const char* FName;
    std::array<int, 3> FCharacterCountBitsForVersions;
    bool FHasCounts;
};

inline constexpr TMode TMode::TERMINATOR{0, "TERMINATOR", {0, 0, 0}, true};
inline constexpr TMode TMode::NUMERIC{1, "NUMERIC", {10, 12, 14}, true};
inline constexpr TMode TMode::ALPHANUMERIC{2, "ALPHANUMERIC", {9, 11, 13}, true};
inline constexpr TMode TMode::STRUCTURED_APPEND{3, "STRUCTURED_APPEND", {0, 0, 0}, true};
inline constexpr TMode TMode::BYTE{4, "BYTE", {8, 16, 16}, true};
inline constexpr TMode TMode::ECI{7, "ECI", {0, 0, 0}, false};
inline constexpr TMode TMode::KANJI{8, "KANJI", {8, 10, 12}, true};
inline constexpr TMode TMode::FNC1_FIRST_POSITION{5, "FNC1_FIRST_POSITION", {0, 0, 0}, false};
inline constexpr TMode TMode::FNC1_SECOND_POSITION{9, "FNC1_SECOND_POSITION", {0, 0, 0}, false};
inline constexpr TMode TMode::HANZI{13, "HANZI", {8, 10, 12}, true};

} // namespace barcode::qrcode
