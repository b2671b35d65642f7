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

    int Bits() const { return Fbits; }
    std::string_view Name() const { return Fname; }
    int ordinal() const { return Fordinal; }
    std::string ToString() const { return std::string(Fname); }

    bool operator==(const TErrorCorrectionLevel& other) const { return Fordinal == other.Fordinal; }

private:
    constexpr TErrorCorrectionLevel(int ordinal, int bits, std::string_view name)
        : Fbits(bits), Fname(name), Fordinal(ordinal) {}

    int Fbits;
    std::string_view Fname;
    int Fordinal;
};

inline constexpr TErrorCorrectionLevel TErrorCorrectionLevel::L{0, 1, "L"};
inline constexpr TErrorCorrectionLevel TErrorCorrectionLevel::M{1, 0, "M"};
inline constexpr TErrorCorrectionLevel TErrorCorrectionLevel::Q{2, 3, "Q"};
inline constexpr TErrorCorrectionLevel TErrorCorrectionLevel::H{3, 2, "H"};

} // namespace barcode::qrcode
