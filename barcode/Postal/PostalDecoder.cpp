// The postal codes' tables, checks and texts, each from one row of bar states.

#include "barcode/Postal/PostalDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#include <vector>

#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"

namespace barcode::postal {

namespace {

bool up(TBar b) { return b == TBar::Full || b == TBar::Ascender; }
bool down(TBar b) { return b == TBar::Full || b == TBar::Descender; }

TBar barOf(char c) {
    switch (c) {
    case 'F': return TBar::Full;
    case 'A': return TBar::Ascender;
    case 'D': return TBar::Descender;
    default: return TBar::Tracker;
    }
}

// Bars a, b, c as one number of three base-4 digits.
int tripleOf(TBar a, TBar b, TBar c) {
    return static_cast<int>(a) * 16 + static_cast<int>(b) * 4 + static_cast<int>(c);
}

char digitChar(int d) { return static_cast<char>('0' + d); }

// --- POSTNET and PLANET: five bars a digit, two of them full (POSTNET) or three (PLANET).

// The full bars of each digit, first bar the highest bit.
constexpr std::array<int, 10> POSTNET_DIGITS = {0b11000, 0b00011, 0b00101, 0b00110, 0b01001,
                                                0b01010, 0b01100, 0b10001, 0b10010, 0b10100};

std::optional<std::string> decodeTwoHeights(std::span<const TBar> bars, bool planet) {
    const size_t n = bars.size();
    if (n < 7 || (n - 2) % 5 != 0) return std::nullopt;
    const size_t digits = (n - 2) / 5; // with the check digit
    const bool lengthFits = planet ? digits == 12 || digits == 14 : digits == 6 || digits == 10 || digits == 12;
    if (!lengthFits) return std::nullopt;
    if (std::any_of(bars.begin(), bars.end(), [](TBar b) { return b != TBar::Full && b != TBar::Descender; }))
        return std::nullopt;
    if (bars.front() != TBar::Full || bars.back() != TBar::Full) return std::nullopt;
    std::string text;
    int sum = 0;
    for (size_t d = 0; d < digits; ++d) {
        int pattern = 0;
        for (size_t k = 0; k < 5; ++k) pattern = pattern << 1 | (bars[1 + 5 * d + k] == TBar::Full ? 1 : 0);
        if (planet) pattern ^= 0b11111;
        const auto* found = std::find(POSTNET_DIGITS.begin(), POSTNET_DIGITS.end(), pattern);
        if (found == POSTNET_DIGITS.end()) return std::nullopt;
        const int digit = static_cast<int>(found - POSTNET_DIGITS.begin());
        sum += digit;
        if (d + 1 < digits) text.push_back(digitChar(digit));
    }
    if (sum % 10 != 0) return std::nullopt;
    return text;
}

// --- Royal Mail 4-state and KIX: four bars a character, two reaching up and two down.

constexpr std::string_view RM4SCC_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The two-of-four patterns in the order of the rows (upper halves) and columns (lower halves).
constexpr std::array<int, 6> TWO_OF_FOUR = {0b0011, 0b0101, 0b0110, 0b1001, 0b1010, 0b1100};

// Row and column (0-5) of the character of four bars; empty when a half is not two of four.
std::optional<std::array<int, 2>> rm4sccCell(std::span<const TBar> four) {
    int top = 0, bottom = 0;
    for (TBar b : four) {
        top = top << 1 | (up(b) ? 1 : 0);
        bottom = bottom << 1 | (down(b) ? 1 : 0);
    }
    const auto* row = std::find(TWO_OF_FOUR.begin(), TWO_OF_FOUR.end(), top);
    const auto* column = std::find(TWO_OF_FOUR.begin(), TWO_OF_FOUR.end(), bottom);
    if (row == TWO_OF_FOUR.end() || column == TWO_OF_FOUR.end()) return std::nullopt;
    return std::array<int, 2>{static_cast<int>(row - TWO_OF_FOUR.begin()),
                              static_cast<int>(column - TWO_OF_FOUR.begin())};
}

// The characters of consecutive groups of four bars, with their rows and columns summed.
std::optional<std::string> rm4sccCharacters(std::span<const TBar> bars, int& rowSum, int& columnSum) {
    std::string text;
    rowSum = columnSum = 0;
    for (size_t i = 0; i + 4 <= bars.size(); i += 4) {
        const std::optional<std::array<int, 2>> cell = rm4sccCell(bars.subspan(i, 4));
        if (!cell) return std::nullopt;
        rowSum += (*cell)[0] + 1;
        columnSum += (*cell)[1] + 1;
        text.push_back(RM4SCC_ALPHABET[static_cast<size_t>((*cell)[0]) * 6 + static_cast<size_t>((*cell)[1])]);
    }
    return text;
}

bool isDutchPostcode(std::string_view text) {
    if (text.size() < 6 || text[0] < '1' || text[0] > '9') return false;
    for (size_t i = 1; i < 4; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return text[4] >= 'A' && text[4] <= 'Z' && text[5] >= 'A' && text[5] <= 'Z';
}

// --- Australia Post: bar values 0-3, digits of two bars (N table), characters of three (C table).

constexpr std::string_view AUSTRALIA_C_TABLE = "ABC DEF#GHIabcdeJKLfMNOgPQRhijklSTUmVWXnYZ0opqrs123t456u789vwxyz";

// The digit of two bars in the N table, or -1.
int australiaDigit(TBar a, TBar b) {
    const int value = static_cast<int>(a) * 3 + static_cast<int>(b);
    return b == TBar::Tracker || value > 9 ? -1 : value;
}

bool allTrackers(std::span<const TBar> bars) {
    return std::all_of(bars.begin(), bars.end(), [](TBar b) { return b == TBar::Tracker; });
}

// The customer information: digits (N table) or characters (C table), then filler trackers.
std::optional<std::string> australiaCustomer(std::span<const TBar> bars) {
    std::string digits;
    size_t i = 0;
    for (; i + 2 <= bars.size(); i += 2) {
        const int digit = australiaDigit(bars[i], bars[i + 1]);
        if (digit < 0) break;
        digits.push_back(digitChar(digit));
    }
    if (allTrackers(bars.subspan(i))) return digits;
    std::string characters;
    i = 0;
    for (; i + 3 <= bars.size() && !allTrackers(bars.subspan(i)); i += 3)
        characters.push_back(AUSTRALIA_C_TABLE[static_cast<size_t>(tripleOf(bars[i], bars[i + 1], bars[i + 2]))]);
    if (!allTrackers(bars.subspan(i))) return std::nullopt;
    return characters;
}

// --- Japan Post: three bars a character; the check makes the sum of all values a multiple of 19.

// Values 0-9 digits, 10 '-', 11-18 the control characters CC1-CC8.
constexpr std::array<std::string_view, 19> JAPAN_CHARACTERS = {"FTT", "FFT", "FDA", "DFA", "FAD", "FTF", "DAF",
                                                               "AFD", "ADF", "TFF", "TFT", "DAT", "DTA", "ADT",
                                                               "TDA", "ATD", "TAD", "TTF", "FFF"};
constexpr int JAPAN_HYPHEN = 10, JAPAN_CC1 = 11, JAPAN_CC4 = 14;

int japanValue(std::span<const TBar> three) {
    for (size_t v = 0; v < JAPAN_CHARACTERS.size(); ++v) {
        const std::string_view pattern = JAPAN_CHARACTERS[v];
        if (barOf(pattern[0]) == three[0] && barOf(pattern[1]) == three[1] && barOf(pattern[2]) == three[2])
            return static_cast<int>(v);
    }
    return -1;
}

// --- USPS Intelligent Mail: 65 bars carry ten 13-bit characters, each bar one bit of one
// character in its descender and one in its ascender.

struct TBarBits {
    uint8_t descenderCharacter, descenderBit, ascenderCharacter, ascenderBit;
};
constexpr std::array<TBarBits, 65> IMB_BARS = {{
    {7, 2, 4, 3},  {1, 10, 0, 0}, {9, 12, 2, 8}, {5, 5, 6, 11}, {8, 9, 3, 1},  {0, 1, 5, 12},  {2, 5, 1, 8},
    {4, 4, 9, 11}, {6, 3, 8, 10}, {3, 9, 7, 6},  {5, 11, 1, 4}, {8, 5, 2, 12}, {9, 10, 0, 2},  {7, 1, 6, 7},
    {3, 6, 4, 9},  {0, 3, 8, 6},  {6, 4, 2, 7},  {1, 1, 9, 9},  {7, 10, 5, 2}, {4, 0, 3, 8},   {6, 2, 0, 4},
    {8, 11, 1, 0}, {9, 8, 3, 12}, {2, 6, 7, 7},  {5, 1, 4, 10}, {1, 12, 6, 9}, {7, 3, 8, 0},   {5, 8, 9, 7},
    {4, 6, 2, 10}, {3, 4, 0, 5},  {8, 4, 5, 7},  {7, 11, 1, 9}, {6, 0, 9, 6},  {0, 6, 4, 8},   {2, 1, 3, 2},
    {5, 9, 8, 12}, {4, 11, 6, 1}, {9, 5, 7, 4},  {3, 3, 1, 2},  {0, 7, 2, 0},  {1, 3, 4, 1},   {6, 10, 3, 5},
    {8, 7, 9, 4},  {2, 11, 5, 6}, {0, 8, 7, 12}, {4, 2, 8, 1},  {5, 10, 3, 0}, {9, 3, 0, 9},   {6, 5, 2, 4},
    {7, 8, 1, 7},  {5, 0, 4, 5},  {2, 3, 0, 10}, {6, 12, 9, 2}, {3, 11, 1, 6}, {8, 8, 7, 9},   {5, 4, 0, 11},
    {1, 5, 2, 2},  {9, 1, 4, 12}, {8, 3, 6, 6},  {7, 0, 3, 7},  {4, 7, 7, 5},  {0, 12, 1, 11}, {2, 9, 9, 0},
    {6, 8, 5, 3},  {3, 10, 8, 2},
}};
constexpr int IMB_FIVE_OF_13 = 1287, IMB_TWO_OF_13 = 78;

// The codeword of each 13-bit character with five or two bits set (-1 for the others): the
// characters counted upwards, each with its mirror image next to it, the symmetric ones from the
// end of the table.
const std::array<int16_t, 8192>& imbCodewords() {
    static const std::array<int16_t, 8192> table = [] {
        std::array<int16_t, 8192> codewords{};
        codewords.fill(-1);
        const auto mirror = [](int c) {
            int r = 0;
            for (int b = 0; b < 13; ++b) r |= ((c >> b) & 1) << (12 - b);
            return r;
        };
        int offset = 0;
        for (const auto& [bits, size] : {std::array{5, IMB_FIVE_OF_13}, std::array{2, IMB_TWO_OF_13}}) {
            int low = 0, high = size - 1;
            for (int c = 0; c < 8192; ++c) {
                if (std::popcount(static_cast<unsigned>(c)) != bits) continue;
                const int r = mirror(c);
                if (r < c) continue;
                if (r == c) {
                    codewords[static_cast<size_t>(c)] = static_cast<int16_t>(offset + high--);
                } else {
                    codewords[static_cast<size_t>(c)] = static_cast<int16_t>(offset + low++);
                    codewords[static_cast<size_t>(r)] = static_cast<int16_t>(offset + low++);
                }
            }
            offset += size;
        }
        return codewords;
    }();
    return table;
}

// A number of up to 128 bits, least significant word first.
using TWide = std::array<uint32_t, 4>;

void multiplyAdd(TWide& n, uint32_t factor, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& word : n) {
        const uint64_t v = static_cast<uint64_t>(word) * factor + carry;
        word = static_cast<uint32_t>(v);
        carry = v >> 32;
    }
}

uint32_t divideWithRemainder(TWide& n, uint32_t divisor) {
    uint64_t remainder = 0;
    for (size_t i = n.size(); i-- > 0;) {
        const uint64_t v = remainder << 32 | n[i];
        n[i] = static_cast<uint32_t>(v / divisor);
        remainder = v % divisor;
    }
    return static_cast<uint32_t>(remainder);
}

// The 11-bit frame check sequence of the 102-bit value, taken as 13 bytes (the first two bits zero).
int imbFrameCheck(const TWide& n) {
    std::array<uint8_t, 13> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t bit = 8 * (12 - i);
        bytes[i] = static_cast<uint8_t>(n[bit / 32] >> (bit % 32));
    }
    constexpr int POLYNOMIAL = 0x0F35;
    int fcs = 0x07FF;
    const auto step = [&](int data, int bitCount) {
        for (int b = 0; b < bitCount; ++b, data <<= 1)
            fcs = (((fcs ^ data) & 0x400) != 0 ? (fcs << 1) ^ POLYNOMIAL : fcs << 1) & 0x7FF;
    };
    step(bytes[0] << 5, 6);
    for (size_t i = 1; i < bytes.size(); ++i) step(bytes[i] << 3, 8);
    return fcs;
}

std::string zeroPadded(uint64_t value, int digits) {
    std::string text(static_cast<size_t>(digits), '0');
    for (size_t i = text.size(); i-- > 0; value /= 10) text[i] = digitChar(static_cast<int>(value % 10));
    return text;
}

} // namespace

void turnAround(std::span<TBar> bars) {
    std::reverse(bars.begin(), bars.end());
    for (TBar& b : bars)
        if (b == TBar::Ascender)
            b = TBar::Descender;
        else if (b == TBar::Descender)
            b = TBar::Ascender;
}

std::optional<std::string> decodePostnet(std::span<const TBar> bars) { return decodeTwoHeights(bars, false); }

std::optional<std::string> decodePlanet(std::span<const TBar> bars) { return decodeTwoHeights(bars, true); }

std::optional<std::string> decodeRm4scc(std::span<const TBar> bars) {
    // Start bar (an ascender), the characters, the check character and the stop bar (full).
    const size_t n = bars.size();
    if (n < 14 || (n - 2) % 4 != 0 || bars.front() != TBar::Ascender || bars.back() != TBar::Full) return std::nullopt;
    int rowSum = 0, columnSum = 0;
    std::optional<std::string> text = rm4sccCharacters(bars.subspan(1, n - 6), rowSum, columnSum);
    if (!text) return std::nullopt;
    const std::optional<std::array<int, 2>> check = rm4sccCell(bars.subspan(n - 5, 4));
    if (!check || (*check)[0] != (rowSum + 5) % 6 || (*check)[1] != (columnSum + 5) % 6) return std::nullopt;
    return text;
}

std::optional<std::string> decodeKix(std::span<const TBar> bars) {
    if (bars.size() < 24 || bars.size() % 4 != 0) return std::nullopt;
    int rowSum = 0, columnSum = 0;
    std::optional<std::string> text = rm4sccCharacters(bars, rowSum, columnSum);
    if (!text || !isDutchPostcode(*text)) return std::nullopt;
    return text;
}

std::optional<std::string> decodeAustraliaPost(std::span<const TBar> bars) {
    const size_t n = bars.size();
    if (n != 37 && n != 52 && n != 67) return std::nullopt;
    const auto isStart = [](TBar a, TBar b) { return a == TBar::Ascender && b == TBar::Tracker; };
    if (!isStart(bars[0], bars[1]) || !isStart(bars[n - 2], bars[n - 1])) return std::nullopt;
    // The bars between start and stop, three to a Reed-Solomon symbol; the last four are parity.
    std::vector<int> symbols;
    for (size_t i = 2; i + 3 <= n - 2; i += 3) symbols.push_back(tripleOf(bars[i], bars[i + 1], bars[i + 2]));
    const std::vector<int> received = symbols;
    if (!TReedSolomonDecoder(TGenericGF::gF64()).decode(symbols, 4)) return std::nullopt;
    int corrected = 0;
    for (size_t i = 0; i < symbols.size(); ++i) corrected += symbols[i] != received[i] ? 1 : 0;
    if (corrected > 1) return std::nullopt;
    std::vector<TBar> data;
    for (size_t i = 0; i + 4 < symbols.size(); ++i)
        for (int shift : {4, 2, 0}) data.push_back(static_cast<TBar>((symbols[i] >> shift) & 3));
    std::string text;
    for (size_t i = 0; i < 20; i += 2) {
        const int digit = australiaDigit(data[i], data[i + 1]);
        if (digit < 0) return std::nullopt;
        text.push_back(digitChar(digit));
    }
    // The format control code fits the length: standard, reply paid, routing and redirection
    // barcodes are short; customer barcodes 2 and 3 carry 16 and 31 bars of customer information.
    const std::string_view fcc = std::string_view(text).substr(0, 2);
    const bool fits =
        n == 37 ? fcc == "11" || fcc == "45" || fcc == "87" || fcc == "92" : fcc == (n == 52 ? "59" : "62");
    if (!fits) return std::nullopt;
    const std::optional<std::string> customer = australiaCustomer(std::span<const TBar>(data).subspan(20));
    if (!customer) return std::nullopt;
    return text + *customer;
}

std::optional<std::string> decodeJapanPost(std::span<const TBar> bars) {
    if (bars.size() != 67 || bars[0] != TBar::Full || bars[1] != TBar::Descender || bars[65] != TBar::Descender ||
        bars[66] != TBar::Full)
        return std::nullopt;
    std::array<int, 21> values{};
    int sum = 0;
    for (size_t c = 0; c < values.size(); ++c) {
        values[c] = japanValue(bars.subspan(2 + 3 * c, 3));
        if (values[c] < 0) return std::nullopt;
        sum += values[c];
    }
    if (sum % 19 != 0) return std::nullopt;
    // The postcode's seven digits, then the address: digits, '-', letters as a control character
    // (CC1-CC3) and a digit; CC4 pads the rest.
    std::string text;
    for (size_t c = 0; c < 20; ++c) {
        const int v = values[c];
        if (c < 7 && v > 9) return std::nullopt;
        if (v <= 9) {
            text.push_back(digitChar(v));
        } else if (v == JAPAN_HYPHEN) {
            text.push_back('-');
        } else if (v == JAPAN_CC4) {
            for (size_t rest = c; rest < 20; ++rest)
                if (values[rest] != JAPAN_CC4) return std::nullopt;
            break;
        } else if (v < JAPAN_CC4 && c + 1 < 20 && values[c + 1] <= 9) {
            const int letter = (v - JAPAN_CC1) * 10 + values[++c];
            if (letter >= 26) return std::nullopt;
            text.push_back(static_cast<char>('A' + letter));
        } else {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<std::string> decodeUspsImb(std::span<const TBar> bars) {
    if (bars.size() != IMB_BARS.size()) return std::nullopt;
    std::array<int, 10> characters{};
    for (size_t i = 0; i < bars.size(); ++i) {
        const TBarBits& b = IMB_BARS[i];
        if (down(bars[i])) characters[b.descenderCharacter] |= 1 << b.descenderBit;
        if (up(bars[i])) characters[b.ascenderCharacter] |= 1 << b.ascenderBit;
    }
    // A character drawn inverted carries a set bit of the frame check sequence.
    const std::array<int16_t, 8192>& table = imbCodewords();
    int fcs = 0;
    std::array<uint32_t, 10> codewords{};
    for (size_t i = 0; i < characters.size(); ++i) {
        const int count = std::popcount(static_cast<unsigned>(characters[i]));
        if (count == 8 || count == 11) {
            characters[i] ^= 0x1FFF;
            fcs |= 1 << i;
        } else if (count != 5 && count != 2) {
            return std::nullopt;
        }
        const int codeword = table[static_cast<size_t>(characters[i])];
        if (codeword < 0) return std::nullopt;
        codewords[i] = static_cast<uint32_t>(codeword);
    }
    // The last codeword is doubled, the first carries the sequence's top bit above 658.
    if (codewords[9] % 2 != 0 || codewords[9] / 2 >= 636) return std::nullopt;
    codewords[9] /= 2;
    if (codewords[0] >= 659) {
        codewords[0] -= 659;
        fcs |= 1 << 10;
    }
    if (codewords[0] >= 659) return std::nullopt;
    TWide value{};
    multiplyAdd(value, 1, codewords[0]);
    for (size_t i = 1; i < 9; ++i) multiplyAdd(value, 1365, codewords[i]);
    multiplyAdd(value, 636, codewords[9]);
    if (imbFrameCheck(value) != fcs) return std::nullopt;
    // The tracking code's last 18 digits, its second digit (0-4) and its first; the routing
    // code is what remains.
    std::string tracking(20, '0');
    for (size_t i = 19; i >= 2; --i) tracking[i] = digitChar(static_cast<int>(divideWithRemainder(value, 10)));
    tracking[1] = digitChar(static_cast<int>(divideWithRemainder(value, 5)));
    tracking[0] = digitChar(static_cast<int>(divideWithRemainder(value, 10)));
    if (value[2] != 0 || value[3] != 0) return std::nullopt;
    const uint64_t routing = static_cast<uint64_t>(value[1]) << 32 | value[0];
    if (routing == 0) return tracking;
    if (routing <= 100'000) return tracking + zeroPadded(routing - 1, 5);
    if (routing <= 1'000'100'000) return tracking + zeroPadded(routing - 100'001, 9);
    if (routing - 1'000'100'001 < 100'000'000'000) return tracking + zeroPadded(routing - 1'000'100'001, 11);
    return std::nullopt;
}

std::optional<TPostalRead> decodeBars(std::span<const TBar> bars) {
    std::optional<TPostalRead> read;
    int reads = 0;
    const auto attempt = [&](TBarcodeFormat format, std::optional<std::string> text) {
        if (!text) return;
        ++reads;
        read = TPostalRead{format, std::move(*text)};
    };
    attempt(TBarcodeFormat::USPS_IMB, decodeUspsImb(bars));
    attempt(TBarcodeFormat::POSTNET, decodePostnet(bars));
    attempt(TBarcodeFormat::PLANET, decodePlanet(bars));
    attempt(TBarcodeFormat::RM4SCC, decodeRm4scc(bars));
    attempt(TBarcodeFormat::KIX, decodeKix(bars));
    attempt(TBarcodeFormat::AUSTRALIA_POST, decodeAustraliaPost(bars));
    attempt(TBarcodeFormat::JAPAN_POST, decodeJapanPost(bars));
    if (reads != 1) return std::nullopt;
    return read;
}

} // namespace barcode::postal
