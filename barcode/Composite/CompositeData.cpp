#include "barcode/Composite/CompositeData.h"

#include <algorithm>
#include <cstdint>

#include "barcode/DataBar/ExpandedBits.h"
#include "barcode/Gs1/Gs1.h"

namespace barcode::composite {

namespace {

constexpr char GS = GS1_SEPARATOR;
constexpr int LINKAGE = 920;
constexpr int TEXT_LATCH = 900;
constexpr int BYTE_LATCH = 901;
constexpr int BYTE_LATCH_6 = 924;
constexpr int MAX_BITS = 8 * 1200; // more than any CC-C holds

// Reads bits, never past the end: a read that does not fit gives -1.
class TBits {
public:
    explicit TBits(const std::vector<bool>& bits) : FBits(bits) {}
    size_t position() const { return FPosition; }
    int peek(int count) const {
        TBits copy(FBits);
        copy.FPosition = FPosition;
        return copy.read(count);
    }
    int read(int count) {
        if (count < 0 || count > 30 || FPosition + static_cast<size_t>(count) > FBits.size()) return -1;
        int value = 0;
        for (int i = 0; i < count; ++i) value = value << 1 | (FBits[FPosition++] ? 1 : 0);
        return value;
    }

private:
    const std::vector<bool>& FBits;
    size_t FPosition = 0;
};

std::string twoDigits(int value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// Method "10": AI 11 or 17 with a date (YY * 384 + (MM - 1) * 32 + DD in 16 bits, or "11" first for
// no date), then the lot number of AI 10 as general-purpose data (an FNC1 first: no lot number).
std::optional<std::string> dateAndLot(const std::vector<bool>& bits, TBits& reader) {
    std::string text;
    if (reader.peek(2) == 3) {
        reader.read(2);
    } else {
        const int value = reader.read(16);
        const int ai = reader.read(1);
        if (value < 0 || ai < 0 || value >= 38400) return std::nullopt;
        text =
            (ai == 0 ? "11" : "17") + twoDigits(value / 384) + twoDigits(value / 32 % 12 + 1) + twoDigits(value % 32);
    }
    std::optional<std::string> rest = databar::decodeGeneralData(bits, reader.position(), false);
    if (!rest) return std::nullopt;
    if (!rest->empty() && rest->front() == GS)
        rest->erase(0, 1); // no lot number
    else if (!rest->empty())
        text += "10";
    else if (text.empty())
        return std::nullopt;
    return text + *rest;
}

// Method "11": AI 90 whose value starts with up to three digits and an upper-case letter. The
// mode of the rest of the value ("0" alphanumeric, "10" numeric, "11" upper-case letters in five
// bits ending in 31), whether AI 21 ("10") or 8004 ("11") follows it, then the digits and the
// letter: a number below 31 in five bits and one of 16 frequent letters in four, or 31, the number
// in ten bits and any letter in five.
std::optional<std::string> ai90(const std::vector<bool>& bits, TBits& reader) {
    static constexpr std::string_view FREQUENT = "BDHIJKLNPQRSTVWZ";
    int mode = reader.read(1);
    if (mode == 1) mode = 2 + reader.read(1); // 2 numeric, 3 letters
    if (mode < 0) return std::nullopt;
    int follows = reader.read(1);
    if (follows == 1) follows = 1 + reader.read(1); // 1: AI 21, 2: AI 8004
    if (follows < 0) return std::nullopt;
    int number = reader.read(5);
    char letter = 0;
    if (number == 31) {
        number = reader.read(10);
        const int index = reader.read(5);
        if (number < 0 || number > 999 || index < 0 || index > 25) return std::nullopt;
        letter = static_cast<char>('A' + index);
    } else {
        const int index = reader.read(4);
        if (number < 0 || index < 0) return std::nullopt;
        letter = FREQUENT[static_cast<size_t>(index)];
    }
    std::string text = "90";
    if (number > 0) text += std::to_string(number);
    text += letter;
    std::optional<std::string> rest;
    if (mode == 3) {
        for (int value = reader.read(5); value != 31; value = reader.read(5)) {
            if (value < 0 || value > 25) return std::nullopt;
            text += static_cast<char>('A' + value);
        }
        rest = databar::decodeGeneralData(bits, reader.position(), false);
        if (rest) rest->insert(rest->begin(), GS);
    } else {
        rest = databar::decodeGeneralData(bits, reader.position(), mode == 0);
    }
    if (!rest) return std::nullopt;
    // The value of AI 90 ends at the first FNC1; AI 21 or 8004, when flagged, starts there.
    const size_t end = rest->find(GS);
    if (follows > 0) {
        if (end == std::string::npos) return std::nullopt;
        rest->insert(end + 1, follows == 1 ? "21" : "8004");
    }
    return text + *rest;
}

} // namespace

std::optional<std::string> decodeComponentBits(const std::vector<bool>& bits) {
    if (bits.size() > MAX_BITS) return std::nullopt;
    TBits reader(bits);
    std::optional<std::string> text;
    const int method = reader.read(1);
    if (method == 0) {
        text = databar::decodeGeneralData(bits, reader.position(), false);
    } else if (method == 1) {
        const int second = reader.read(1);
        if (second == 0)
            text = dateAndLot(bits, reader);
        else if (second == 1)
            text = ai90(bits, reader);
    }
    if (!text) return std::nullopt;
    while (!text->empty() && text->back() == GS) text->pop_back();
    if (text->empty() || text->front() == GS) return std::nullopt;
    if (text->find(std::string{GS, GS}) != std::string::npos) return std::nullopt;
    return text;
}

std::optional<std::vector<bool>> componentBits(TComponentKind kind, const std::vector<int>& data) {
    std::vector<bool> bits;
    const auto push = [&bits](uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1u) != 0);
    };
    if (kind == TComponentKind::CcA) {
        // 7 codewords hold 69 bits; n < 7 last ones hold 10n - 1 bits (9, 19, ... 59).
        for (size_t g = 0; g < data.size(); g += 7) {
            const size_t n = std::min<size_t>(7, data.size() - g);
            const int count = n == 7 ? 69 : static_cast<int>(10 * n - 1);
            // Base 928 to binary in two 64-bit halves: value = high * 2^35 + low.
            uint64_t high = 0, low = 0;
            for (size_t i = 0; i < n; ++i) {
                const int cw = data[g + i];
                if (cw < 0 || cw >= 928) return std::nullopt;
                low = low * 928 + static_cast<uint64_t>(cw);
                high = high * 928 + (low >> 35);
                low &= (uint64_t{1} << 35) - 1;
            }
            if (count > 35) {
                if (high >= uint64_t{1} << std::clamp(count - 35, 0, 63)) return std::nullopt;
                push(high, count - 35);
                push(low, 35);
            } else {
                if (high != 0 || low >> count != 0) return std::nullopt;
                push(low, count);
            }
        }
        return bits;
    }
    size_t pos = 0;
    if (kind == TComponentKind::CcC) ++pos; // the length descriptor
    if (data.size() < pos + 3 || data[pos] != LINKAGE) return std::nullopt;
    const int latch = data[pos + 1];
    if (latch != BYTE_LATCH && latch != BYTE_LATCH_6) return std::nullopt;
    pos += 2;
    size_t end = pos;
    while (end < data.size() && data[end] < TEXT_LATCH) ++end;
    for (size_t i = end; i < data.size(); ++i)
        if (data[i] != TEXT_LATCH) return std::nullopt; // only padding after the bytes
    const size_t n = end - pos;
    const size_t groups = latch == BYTE_LATCH_6 ? n / 5 : (n == 0 ? 0 : (n - 1) / 5);
    for (size_t g = 0; g < groups; ++g) {
        uint64_t value = 0;
        for (size_t i = 0; i < 5; ++i) value = value * 900 + static_cast<uint64_t>(data[pos + g * 5 + i]);
        if (value >> 48 != 0) return std::nullopt;
        push(value, 48);
    }
    for (size_t i = pos + groups * 5; i < end; ++i) {
        if (data[i] > 255) return std::nullopt;
        push(static_cast<uint64_t>(data[i]), 8);
    }
    if (bits.empty()) return std::nullopt;
    return bits;
}

std::optional<std::string> decodeComponent(TComponentKind kind, const std::vector<int>& dataCodewords) {
    const std::optional<std::vector<bool>> bits = componentBits(kind, dataCodewords);
    if (!bits) return std::nullopt;
    return decodeComponentBits(*bits);
}

std::string joinComposite(std::string_view linear, std::string_view component) {
    const TGs1Content content = parseGs1(linear);
    if (content.elements.empty()) return {};
    std::string text(linear);
    if (!gs1PredefinedLength(content.elements.back().ai)) text += GS;
    text += component;
    return text;
}

std::string gtinOfEanUpc(std::string_view digits, bool upcE) {
    if (digits.empty() || digits.size() > 14 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    std::string gtin(digits);
    if (upcE) {
        // Number system, six digits d1..d6 and the check digit; d6 tells where the zeros go.
        if (digits.size() != 8) return {};
        const std::string d(digits.substr(1, 6));
        std::string body;
        switch (d[5]) {
        case '0':
        case '1':
        case '2': body = d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3); break;
        case '3': body = d.substr(0, 3) + "00000" + d.substr(3, 2); break;
        case '4': body = d.substr(0, 4) + "00000" + d[4]; break;
        default: body = d.substr(0, 5) + "0000" + d[5]; break;
        }
        gtin = digits.front() + body + digits.back();
    }
    return "01" + std::string(14 - gtin.size(), '0') + gtin;
}

} // namespace barcode::composite
