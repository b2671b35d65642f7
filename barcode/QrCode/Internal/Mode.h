#pragma once
// The four-bit mode indicators that introduce the segments of a QR bit stream, and the layout
// of segment headers that QR, Micro QR and rMQR share with different widths and codes.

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

// How one symbol of the QR family writes its segment headers: the width of the mode indicator,
// which indicator value names which mode, the width of each mode's character count and the
// number of zero bits that end the data. QR, Micro QR and rMQR differ only in these numbers.
struct TBitStreamLayout {
    static constexpr int MAX_INDICATORS = 16;

    // 0 (a single mode, no indicator) to 4.
    int modeIndicatorBits = 4;
    // The mode each indicator value names; nullptr: the value is not used.
    std::array<const TMode*, MAX_INDICATORS> modes{};
    // Character-count widths; 0 for a mode the symbol does not have.
    int numericCountBits = 0;
    int alphanumericCountBits = 0;
    int byteCountBits = 0;
    int kanjiCountBits = 0;
    int hanziCountBits = 0;
    // The data ends at this many zero bits, or where fewer bits than this are left.
    int terminatorBits = 4;

    // Width of the character count of a mode that has one here; 0 otherwise.
    int countBits(const TMode& mode) const;

    // QR of this version (the count widths change at versions 10 and 27).
    static TBitStreamLayout qr(int versionNumber);
    // Micro QR M1-M4 as 1-4; raises EArgumentError for another number.
    static TBitStreamLayout microQr(int versionNumber);
};

} // namespace barcode::qrcode
