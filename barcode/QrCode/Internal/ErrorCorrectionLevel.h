#pragma once
// The four QR error-correction levels and their two-bit codes in the format information.

#include <string>
#include <string_view>

namespace barcode::qrcode {

class TErrorCorrectionLevel {
public:
    static const TErrorCorrectionLevel L; // about 7 % of codewords can be restored
    static const TErrorCorrectionLevel M; // about 15 %
    static const TErrorCorrectionLevel Q; // about 25 %
    static const TErrorCorrectionLevel H; // about 30 %

    // The level whose code is `bits`; raises EArgumentError "Invalid argument" outside 0..3.
    static const TErrorCorrectionLevel& forBits(int bits);

    int bits() const { return FBits; }
    std::string_view name() const { return FName; }
    int ordinal() const { return FOrdinal; }
    std::string toString() const { return std::string(FName); }

    bool operator==(const TErrorCorrectionLevel& other) const { return FOrdinal == other.FOrdinal; }

private:
    constexpr TErrorCorrectionLevel(int ordinal, int bits, std::string_view name)
        : FBits(bits), FName(name), FOrdinal(ordinal) {}

    int FBits;
    std::string_view FName;
    int FOrdinal;
};

inline constexpr TErrorCorrectionLevel TErrorCorrectionLevel::L{0, 1, "L"};
inline constexpr TErrorCorrectionLevel TErrorCorrectionLevel::M{1, 0, "M"};
inline constexpr TErrorCorrectionLevel TErrorCorrectionLevel::Q{2, 3, "Q"};
inline constexpr TErrorCorrectionLevel TErrorCorrectionLevel::H{3, 2, "H"};

} // namespace barcode::qrcode
