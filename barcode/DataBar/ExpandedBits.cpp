#include "barcode/DataBar/ExpandedBits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "barcode/DataBar/DataBarCommon.h"
#include "barcode/Gs1/Gs1.h"

namespace barcode::databar {

namespace {

constexpr char kGroupSeparator = 0x1D;

// A reader over the bit string that never goes past its end: a read that does not fit fails.
class TBitReader {
public:
    explicit TBitReader(const std::vector<bool>& bits) : FBits(bits) {}

    int position() const { return FPosition; }
    void skipTo(size_t position) { skip(static_cast<int>(std::min(position, FBits.size()))); }
    int remaining() const { return static_cast<int>(FBits.size()) - FPosition; }

    // The next `count` bits (at most 31) as a number, without moving; -1 when they do not fit.
    int peek(int count) const {
        if (count < 0 || count > 31 || count > remaining()) return -1;
        int value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 1 | (FBits[static_cast<size_t>(FPosition) + static_cast<size_t>(i)] ? 1 : 0);
        return value;
    }
    int read(int count) {
        const int value = peek(count);
        if (value >= 0) FPosition += count;
        return value;
    }
    void skip(int count) { FPosition += count <= remaining() ? count : remaining(); }

private:
    const std::vector<bool>& FBits;
    int FPosition = 0;
};

void appendNumber(std::string& text, int value, int width) {
    text += dataBarDigits(static_cast<uint64_t>(std::max(value, 0)), width);
}

// AI 01 from 13 digits whose first one is `firstDigit` and whose other twelve come in four
// 10-bit groups; the check digit is computed. False when a group is out of range.
bool appendGtin(std::string& text, TBitReader& reader, int firstDigit) {
    std::string digits(1, char('0' + firstDigit));
    for (int group = 0; group < 4; ++group) {
        const int value = reader.read(10);
        if (value < 0 || value > 999) return false;
        appendNumber(digits, value, 3);
    }
    text += "01";
    text += digits;
    text += char('0' + gs1CheckDigit(digits));
    return true;
}

enum class EMode : uint8_t { Numeric, Alphanumeric, Iso646 };

constexpr char kAlphaPunctuation[] = {'*', ',', '-', '.', '/'};
constexpr char kIsoPunctuation[] = {'!', '"', '%', '&', '\'', '(', ')', '*', '+', ',', '-',
                                    '.', '/', ':', ';', '<',  '=', '>', '?', '_', ' '};

// The general-purpose data from the reader's position to the end, appended to `text`. An FNC1
// appends a GS; the caller drops one left at the end. False when malformed.
bool appendGeneralData(std::string& text, TBitReader& reader, EMode mode = EMode::Numeric) {
    // Every pass consumes at least 3 bits or ends, so the loop ends within the input's length.
    while (true) {
        const int remaining = reader.remaining();
        if (mode == EMode::Numeric) {
            if (remaining < 4) return true; // padding
            if (reader.peek(4) == 0) {
                // Latch to alphanumeric (also the start of the padding).
                reader.skip(4);
                mode = EMode::Alphanumeric;
                continue;
            }
            if (remaining < 7) {
                // The last digit alone in 4 bits, as its value plus one.
                const int value = reader.read(4);
                if (value > 10) return false;
                text += char('0' + value - 1);
                return true;
            }
            const int value = reader.read(7) - 8; // two characters of 0-9 or 10 for FNC1
            const int first = value / 11;
            const int second = value % 11;
            text += first == 10 ? kGroupSeparator : char('0' + first);
            text += second == 10 ? kGroupSeparator : char('0' + second);
            continue;
        }
        // Alphanumeric and ISO/IEC 646 share the numeric latch, the digits and FNC1.
        if (remaining < 5) return true; // a latch into nothing, or the padding cut short
        if (reader.peek(3) == 0) {
            reader.skip(3);
            mode = EMode::Numeric;
            continue;
        }
        const int five = reader.peek(5);
        if (five == 4) {
            reader.skip(5);
            mode = mode == EMode::Alphanumeric ? EMode::Iso646 : EMode::Alphanumeric;
            continue;
        }
        if (five < 15) {
            reader.skip(5);
            text += char('0' + five - 5);
            continue;
        }
        if (five == 15) {
            reader.skip(5);
            text += kGroupSeparator;
            mode = EMode::Numeric;
            continue;
        }
        if (mode == EMode::Alphanumeric) {
            const int six = reader.read(6);
            if (six < 0 || six == 63) return false;
            text += six < 58 ? char('A' + six - 32) : kAlphaPunctuation[six - 58];
            continue;
        }
        const int seven = reader.peek(7);
        if (seven < 0) return false;
        if (seven < 116) {
            reader.skip(7);
            text += seven < 90 ? char('A' + seven - 64) : char('a' + seven - 90);
            continue;
        }
        const int eight = reader.read(8);
        if (eight < 232 || eight > 252) return false;
        text += kIsoPunctuation[eight - 232];
    }
}

// A weight field of 310x/320x with its decimal point position in the top digit.
bool appendWeight(std::string& text, int value, const char* ai) {
    const int decimals = value / 100000;
    if (decimals > 9) return false;
    text += ai;
    text += char('0' + decimals);
    appendNumber(text, value % 100000, 6);
    return true;
}

// A date field of YY * 384 + (MM - 1) * 32 + DD; 38400 stands for no date.
bool appendDate(std::string& text, int value, int ai) {
    if (value == 38400) return true;
    if (value > 38400) return false;
    appendNumber(text, ai, 2);
    appendNumber(text, value / 384, 2);
    appendNumber(text, value / 32 % 12 + 1, 2);
    appendNumber(text, value % 32, 2);
    return true;
}

// The variable-length methods tell the symbol's size in two bits: its count of characters, the
// check character with the data ones, is odd (high bit) and over 14 (low bit). A string of whole
// characters must agree; a misread that drops or adds a character pair is caught here.
bool sizeFieldMatches(TBitReader& reader, size_t bitCount) {
    const int field = reader.read(2);
    if (field < 0) return false;
    if (bitCount % 12 != 0) return true;
    const size_t characters = bitCount / 12 + 1;
    return field == ((characters % 2 == 1 ? 2 : 0) | (characters > 14 ? 1 : 0));
}

// The fixed-length methods fill the symbol: a whole unused data character means a misread.
bool endsFixed(const TBitReader& reader) { return reader.remaining() < 12; }

} // namespace

std::optional<std::string> decodeGeneralData(const std::vector<bool>& bits, size_t from, bool alphanumeric) {
    TBitReader reader(bits);
    reader.skipTo(from);
    std::string text;
    if (!appendGeneralData(text, reader, alphanumeric ? EMode::Alphanumeric : EMode::Numeric)) return std::nullopt;
    return text;
}

std::optional<std::string> decodeExpandedBits(const std::vector<bool>& bits) {
    if (bits.size() > static_cast<size_t>(kMaxExpandedBits)) return std::nullopt;
    TBitReader reader(bits);
    std::string text;
    if (reader.read(1) < 0) return std::nullopt; // the linkage flag
    const int method1 = reader.read(1);
    if (method1 < 0) return std::nullopt;
    bool general = true;
    if (method1 == 1) {
        // 01 with any first digit, then general data.
        if (!sizeFieldMatches(reader, bits.size())) return std::nullopt;
        const int first = reader.read(4);
        if (first < 0 || first > 9 || !appendGtin(text, reader, first)) return std::nullopt;
    } else {
        const int method2 = reader.read(1);
        if (method2 < 0) return std::nullopt;
        if (method2 == 0) {
            // General data only.
            if (!sizeFieldMatches(reader, bits.size())) return std::nullopt;
        } else {
            const int next = reader.read(2);
            if (next < 0) return std::nullopt;
            if (next == 0 || next == 1) {
                // 0100: 01 and 3103 in kilograms; 0101: 01 and 3202/3203 in pounds.
                if (!appendGtin(text, reader, 9)) return std::nullopt;
                const int weight = reader.read(15);
                if (weight < 0) return std::nullopt;
                if (next == 0) {
                    text += "3103";
                    appendNumber(text, weight, 6);
                } else {
                    text += weight < 10000 ? "3202" : "3203";
                    appendNumber(text, weight < 10000 ? weight : weight - 10000, 6);
                }
                general = false;
            } else if (next == 2) {
                // 01100: 01 and 392x; 01101: 01, 393x and the currency; the price is general data.
                const int currency = reader.read(1);
                if (currency < 0 || !sizeFieldMatches(reader, bits.size())) return std::nullopt;
                if (!appendGtin(text, reader, 9)) return std::nullopt;
                const int decimals = reader.read(2);
                if (decimals < 0) return std::nullopt;
                text += currency == 0 ? "392" : "393";
                text += char('0' + decimals);
                if (currency == 1) {
                    const int code = reader.read(10);
                    if (code < 0 || code > 999) return std::nullopt;
                    appendNumber(text, code, 3);
                }
            } else {
                // 0111xyz: 01, 310x (z = 0) or 320x (z = 1), and the date AI 11/13/15/17 from xy.
                const int kind = reader.read(3);
                if (kind < 0 || !appendGtin(text, reader, 9)) return std::nullopt;
                const int weight = reader.read(20);
                const int date = reader.read(16);
                if (date < 0 || !appendWeight(text, weight, (kind & 1) == 0 ? "310" : "320") ||
                    !appendDate(text, date, 11 + 2 * (kind >> 1)))
                    return std::nullopt;
                general = false;
            }
        }
    }
    if (general) {
        if (!appendGeneralData(text, reader)) return std::nullopt;
    } else if (!endsFixed(reader)) {
        return std::nullopt;
    }
    while (!text.empty() && text.back() == kGroupSeparator) text.pop_back();
    if (text.empty() || text.front() == kGroupSeparator) return std::nullopt;
    return text;
}

} // namespace barcode::databar
