/*
 * Turns a grid of dark and light modules into text, passing plain values from step to step.
 * decodeGrid first reads the function information, because the mask and the level found there
 * decide how modules are inverted and how codewords split into blocks. It then gathers the
 * codewords, puts them back in block order, corrects each block and joins the data parts.
 * decodeData walks the result as a bit stream in which four-bit modes choose the reader for the
 * bits that follow. A failure at any stage gives an empty optional, so partial text is not
 * returned.
 */
#include "barcode/HanXin/HanXinDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "barcode/Common/Exceptions.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/HanXin/HanXinLayout.h"
#include "barcode/Model/BitSource.h"
#include "barcode/Model/EciText.h"
#include "barcode/Model/StringUtils.h"

namespace barcode::hanxin {

namespace {

// Both copies together may differ in this many bits from a valid function information, or one
// copy in half as many; two valid ones of a version differ in at least five bits a copy.
constexpr int MAX_INFO_DISTANCE = 4;

// The static local is built on the first call and lives until the program ends, so the returned
// reference stays valid for a decoder that holds it.
const TGenericGF& dataField() {
    static const TGenericGF field(0x163, 256, 1);
    return field;
}

// Modes, by their four-bit indicators.
enum EMode : int {
    END = 0,
    NUMERIC = 1,
    TEXT = 2,
    BINARY = 3,
    REGION_ONE = 4,
    REGION_TWO = 5,
    DOUBLE_BYTE = 6,
    FOUR_BYTE = 7,
    ECI = 8,
};

// The second text subset: control characters and the punctuation between the letters and digits.
char textTwo(int value) {
    // Four runs of ASCII that skip digits and letters: 0 to 27 stay as they are, 28 to 43 give
    // space to '/', 44 to 50 give ':' to '@', 51 to 56 give '[' to '`', and 57 to 61 give '{' to
    // 127. readText handles 62 and 63 itself, so they do not arrive here.
    if (value <= 27) return static_cast<char>(value);
    if (value <= 43) return static_cast<char>(' ' + value - 28);
    if (value <= 50) return static_cast<char>(':' + value - 44);
    if (value <= 56) return static_cast<char>('[' + value - 51);
    return static_cast<char>('{' + value - 57);
}

// Expects 0 to 61: 9 gives '9', 10 gives 'A', 35 gives 'Z', 36 gives 'a' and 61 gives 'z'.
char textOne(int value) {
    if (value < 10) return static_cast<char>('0' + value);
    if (value < 36) return static_cast<char>('A' + value - 10);
    return static_cast<char>('a' + value - 36);
}

// Takes the bytes of one character as ints so that callers can pass plain sums. The cast keeps
// only the low eight bits, so callers must check the range first.
void putChinese(TEciText& text, std::initializer_list<int> bytes) {
    std::vector<uint8_t> gb;
    for (int b : bytes) gb.push_back(static_cast<uint8_t>(b));
    text.putText(TStringUtils::convert(gb, "GB18030"));
}

// Numeric mode: three digits in ten bits; the closing value (1021 to 1023) tells how many digits
// (1 to 3) the last group held.
bool readNumeric(TBitSource& bits, std::string& digits) {
    // A group is held back until the next value is read, since only the closing value tells the
    // length of the last one. The values 12, 34, 1022 give "012" when 34 arrives, then "34" for a
    // count of two: "01234".
    int pending = -1;
    for (;;) {
        if (bits.available() < 10) return false;
        const int value = bits.readBits(10);
        if (value >= 1021) {
            // A closing value needs a group before it, so an empty numeric segment is malformed.
            if (pending < 0) return false;
            const int count = value - 1020;
            std::string group = std::to_string(pending);
            // The group must fit the stated count: 123 followed by 1022 (two digits) is refused,
            // while 0 followed by 1022 gives "00".
            if (static_cast<int>(group.size()) > count) return false;
            digits += std::string(static_cast<size_t>(count) - group.size(), '0') + group;
            return true;
        }
        // 1000 to 1020 are neither three digits nor a closing value.
        if (value > 999) return false;
        if (pending >= 0) {
            const std::string group = std::to_string(pending);
            digits += std::string(3 - group.size(), '0') + group;
        }
        pending = value;
    }
}

bool readText(TBitSource& bits, std::string& out) {
    // Each text segment starts in the first subset; 62 switches to the other one and 63 ends the
    // segment. Running out of bits before 63 is a failure.
    bool second = false;
    for (;;) {
        if (bits.available() < 6) return false;
        const int value = bits.readBits(6);
        if (value == 63) return true;
        if (value == 62)
            second = !second;
        else
            out += second ? textTwo(value) : textOne(value);
    }
}

// The two regions of GB 2312 in twelve bits a character: region one holds the first level of
// hanzi and the symbols and letters before it, region two the second level.
bool readRegions(TBitSource& bits, bool regionTwo, TEciText& text) {
    for (;;) {
        if (bits.available() < 12) return false;
        const int value = bits.readBits(12);
        if (value == 0xFFF) return true;
        // The switch lasts until the next 0xFFE or the end of the segment, so one segment can mix
        // both regions whichever mode opened it.
        if (value == 0xFFE) {
            regionTwo = !regionTwo;
            continue;
        }
        if (regionTwo) {
            // 32 rows of 94 characters, with first bytes 0xD8 to 0xF7.
            if (value >= 32 * 94) return false;
            // Quotient and remainder by 94 give row and column, both counted from zero; second
            // bytes run from 0xA1 to 0xFE.
            putChinese(text, {0xD8 + value / 94, 0xA1 + value % 94});
        } else if (value < 0xEB0) {
            // 0xEB0 is 40 * 94, so the first bytes run from 0xB0 to 0xD7.
            putChinese(text, {0xB0 + value / 94, 0xA1 + value % 94});
        } else if (value < 0xFCA) {
            // Three more rows, 0xA1 to 0xA3, follow without a gap: 0xF0F is 95 past 0xEB0, which
            // gives row 1, column 1 and the bytes 0xA2 0xA2.
            putChinese(text, {0xA1 + (value - 0xEB0) / 94, 0xA1 + (value - 0xEB0) % 94});
        } else if (value < 0xFCA + 32) {
            // The last 32 values map to part of a single row, 0xA8 0xA1 to 0xA8 0xC0; what lies
            // between them and 0xFFE is refused.
            putChinese(text, {0xA8, 0xA1 + value - 0xFCA});
        } else {
            return false;
        }
    }
}

// Two-byte GB 18030 characters in fifteen bits: 190 second bytes (0x40 to 0xFE but 0x7F) for each
// first byte from 0x81.
bool readDoubleByte(TBitSource& bits, TEciText& text) {
    for (;;) {
        if (bits.available() < 15) return false;
        const int value = bits.readBits(15);
        if (value == 0x7FFF) return true;
        const int first = 0x81 + value / 190, rest = value % 190;
        // Fifteen bits reach beyond the 126 * 190 characters, so this must come before the
        // narrowing to bytes in putChinese.
        if (first > 0xFE) return false;
        // The step at 63 jumps over 0x7F: 62 gives 0x7E, 63 gives 0x80 and 189 gives 0xFE.
        putChinese(text, {first, rest < 63 ? 0x40 + rest : 0x41 + rest});
    }
}

// One four-byte GB 18030 character in 21 bits.
bool readFourByte(TBitSource& bits, TEciText& text) {
    // There is no closing value here: the mode indicator covers one character, and decodeData
    // reads a new mode after it.
    if (bits.available() < 21) return false;
    int value = bits.readBits(21);
    // The value is a mixed-radix number whose last three bytes have 10, 126 and 10 choices, so a
    // first byte spans 12600 values and a second 1260. For example, 13871 = 12600 + 1260 + 10 + 1
    // gives 0x82 0x31 0x82 0x31.
    const int first = 0x81 + value / 12600;
    value %= 12600;
    const int second = 0x30 + value / 1260;
    value %= 1260;
    if (first > 0xFE) return false;
    putChinese(text, {first, second, 0x81 + value / 10, 0x30 + value % 10});
    return true;
}

// The leading bits of the first byte tell the length: 0 means 7 value bits in one byte, 10 means
// 14 in two, 110 means 21 in three. The bytes 0x83 0xE8 give 3 * 256 + 232 = 1000. A first byte
// starting with 111 is refused.
std::optional<int> readEci(TBitSource& bits) {
    if (bits.available() < 8) return std::nullopt;
    const int first = bits.readBits(8);
    if ((first & 0x80) == 0) return first;
    if ((first & 0xC0) == 0x80) {
        if (bits.available() < 8) return std::nullopt;
        return ((first & 0x3F) << 8) | bits.readBits(8);
    }
    if ((first & 0xE0) == 0xC0) {
        if (bits.available() < 16) return std::nullopt;
        return ((first & 0x1F) << 16) | bits.readBits(16);
    }
    return std::nullopt;
}

// The first position ends up as the highest of the 28 bits, the same order as functionInfoBits, so
// the two can be compared by XOR.
uint32_t readCopy(const TBitMatrix& grid, const TInfoPositions& copy) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 28; ++i) bits = (bits << 1) | (grid.getBit(copy[i].first, copy[i].second) ? 1u : 0u);
    return bits;
}

} // namespace

uint32_t functionInfoBits(int version, int ecLevel, int mask) {
    const TGenericGF& field = TGenericGF::gF16();
    // Twelve bits: eight for the version plus 20, two for the level less one, two for the mask.
    // Version 1, level 1, mask 0 gives 21 * 16 = 0x150. A level outside 1 to 4 or a mask outside 0
    // to 3 would spill into the neighbouring fields.
    const uint32_t info = (static_cast<uint32_t>(version + 20) << 4) | (static_cast<uint32_t>(ecLevel - 1) << 2) |
                          static_cast<uint32_t>(mask);
    // Four check nibbles: the remainder of the three information nibbles, shifted by four,
    // divided by the polynomial whose roots are a^1 to a^4.
    std::array<int, 5> generator{1, 0, 0, 0, 0};
    // Multiplies in one root at a time, highest coefficient first in the array.
    for (int root = 1; root <= 4; ++root) {
        const int a = field.exp(root);
        // Runs downward so that entry i - 1 still holds its value from before this root.
        for (int i = root; i >= 1; --i)
            generator[static_cast<size_t>(i)] ^= field.multiply(generator[static_cast<size_t>(i - 1)], a);
    }
    std::array<int, 4> remainder{};
    // Long division one nibble at a time, highest first; the remainder shifts left as each nibble
    // is fed in.
    for (int shift = 8; shift >= 0; shift -= 4) {
        const int feedback = static_cast<int>((info >> shift) & 0xF) ^ remainder[0];
        for (size_t i = 0; i < 3; ++i) remainder[i] = remainder[i + 1] ^ field.multiply(feedback, generator[i + 1]);
        remainder[3] = field.multiply(feedback, generator[4]);
    }
    uint32_t bits = info;
    for (int r : remainder) bits = (bits << 4) | static_cast<uint32_t>(r);
    return bits;
}

bool masked(int mask, int x, int y) {
    // Counting from one matters for mask 3, where x and y of zero would otherwise divide by zero.
    // Module (0, 0) under mask 3 gives 0 + 0 + 1 + 1 = 2, which is even, so it is inverted.
    const int i = x + 1, j = y + 1;
    switch (mask) {
    case 1: return (i + j) % 2 == 0;
    case 2: return ((i + j) % 3 + i % 3) % 2 == 0;
    case 3: return (i % j + j % i + i % 3 + j % 3) % 2 == 0;
    default: return false;
    }
}

// The grid's side already fixes the version, so there are just 16 valid words to compare with, and
// the nearest is taken instead of running a Reed-Solomon correction.
std::optional<TFunctionInfo> readFunctionInfo(const TBitMatrix& grid) {
    if (grid.width() != grid.height()) return std::nullopt;
    const std::optional<int> version = versionOf(grid.width());
    if (!version) return std::nullopt;
    const auto copies = functionInfoPositions(grid.width());
    const uint32_t first = readCopy(grid, copies[0]), second = readCopy(grid, copies[1]);
    std::optional<TFunctionInfo> best;
    // Larger than any real distance, which is at most 56 for two copies of 28 bits.
    int runnerUp = 99;
    for (int level = 1; level <= 4; ++level)
        for (int mask = 0; mask <= 3; ++mask) {
            const uint32_t valid = functionInfoBits(*version, level, mask);
            // Both copies together, or one alone when the other is lost (counted twice).
            const int one = std::popcount(valid ^ first), other = std::popcount(valid ^ second);
            // With one copy a single bit off and the other 14 off, this is min(15, 2) = 2, so the
            // good copy decides.
            const int distance = std::min(one + other, 2 * std::min(one, other));
            if (!best || distance < best->distance) {
                // The dethroned best is the closest of the rest so far, so it becomes the
                // runner-up.
                if (best) runnerUp = best->distance;
                best = TFunctionInfo{*version, level, mask, distance};
            } else {
                runnerUp = std::min(runnerUp, distance);
            }
        }
    // A tie is refused as ambiguous, for instance when each copy matches a different valid word
    // exactly and both score 0.
    if (!best || best->distance > MAX_INFO_DISTANCE || runnerUp <= best->distance) return std::nullopt;
    return best;
}

std::optional<TDecoderResult> decodeData(std::span<const uint8_t> data, int ecLevel) {
    TBitSource bits(data);
    TEciText text("GB18030");
    try {
        bool ended = false;
        // Fewer than four bits left ends the stream as END does, so data filled to the brim needs
        // no end indicator.
        while (!ended && bits.available() >= 4) {
            const int mode = bits.readBits(4);
            switch (mode) {
            // The break leaves only the switch; the flag is what stops the loop. Bits after END
            // are ignored.
            case END: ended = true; break;
            case NUMERIC: {
                std::string digits;
                if (!readNumeric(bits, digits)) return std::nullopt;
                text.putText(digits);
                break;
            }
            case TEXT: {
                std::string chars;
                if (!readText(bits, chars)) return std::nullopt;
                text.putText(chars);
                break;
            }
            case BINARY: {
                if (bits.available() < 13) return std::nullopt;
                const int count = bits.readBits(13);
                // The length is checked before a byte is taken; count is at most 8191, so the
                // product cannot overflow.
                if (bits.available() < 8 * count) return std::nullopt;
                for (int i = 0; i < count; ++i) text.putByte(static_cast<uint8_t>(bits.readBits(8)));
                break;
            }
            case REGION_ONE:
            case REGION_TWO:
                if (!readRegions(bits, mode == REGION_TWO, text)) return std::nullopt;
                break;
            case DOUBLE_BYTE:
                if (!readDoubleByte(bits, text)) return std::nullopt;
                break;
            case FOUR_BYTE:
                if (!readFourByte(bits, text)) return std::nullopt;
                break;
            case ECI: {
                const std::optional<int> value = readEci(bits);
                // The three-byte form can carry values up to 2097151, beyond the ECI range.
                if (!value || *value > 999999) return std::nullopt;
                text.setEci(*value);
                break;
            }
            default: return std::nullopt; // a mode this reader does not know
            }
        }
    } catch (const EBarcodeError&) {
        return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    const std::vector<int> unknown = text.unknownEcis();
    // The raw bytes kept are the corrected data codewords without their check codewords.
    TDecoderResult result(std::vector<uint8_t>(data.begin(), data.end()), text.finish(), {},
                          "L" + std::to_string(ecLevel));
    result.UnknownEcis = unknown;
    return result;
}

std::optional<TDecoderResult> decodeGrid(const TBitMatrix& grid) {
    const std::optional<TFunctionInfo> info = readFunctionInfo(grid);
    if (!info) return std::nullopt;
    const int n = grid.width();
    const TBitMatrix functions = functionModules(info->version);
    const int total = totalCodewords(info->version);
    // Codewords row by row, eight modules each, most significant bit first.
    std::vector<uint8_t> placed;
    placed.reserve(static_cast<size_t>(total));
    uint32_t current = 0;
    int count = 0;
    // Bits carry over from one row to the next, so a codeword may span two rows. Modules left
    // after the last full codeword are not read.
    for (int y = 0; y < n && static_cast<int>(placed.size()) < total; ++y)
        for (int x = 0; x < n && static_cast<int>(placed.size()) < total; ++x) {
            if (functions.getBit(x, y)) continue;
            // The inequality is an XOR: a dark module under the mask counts as 0 and a light one
            // as 1.
            current = (current << 1) | (grid.getBit(x, y) != masked(info->mask, x, y) ? 1u : 0u);
            if (++count == 8) {
                placed.push_back(static_cast<uint8_t>(current));
                current = 0;
                count = 0;
            }
        }
    if (static_cast<int>(placed.size()) < total) return std::nullopt;
    // The blocks one after another were dealt out thirteen ways: every thirteenth codeword from
    // the first, then from the second, and so on.
    std::vector<uint8_t> stream(placed.size());
    size_t next = 0;
    // With 30 codewords, the first three placed go to 0, 13 and 26, the fourth to 1, and so on.
    for (size_t start = 0; start < 13; ++start)
        for (size_t i = start; i < stream.size(); i += 13) stream[i] = placed[next++];

    const TReedSolomonDecoder rs(dataField());
    std::vector<uint8_t> data;
    int errors = 0;
    size_t position = 0;
    // Blocks are cut from the stream in group order, so that order and the lengths must match the
    // layout, and the lengths together must not exceed the stream.
    for (const TBlockGroup& group : blockGroups(info->version, info->ecLevel))
        for (int b = 0; b < group.count; ++b) {
            const size_t length = static_cast<size_t>(group.dataCodewords) + static_cast<size_t>(group.eccCodewords);
            std::vector<uint8_t> block(stream.begin() + static_cast<std::ptrdiff_t>(position),
                                       stream.begin() + static_cast<std::ptrdiff_t>(position + length));
            // Correction works in place, so a copy is kept to count the codewords it changed.
            const std::vector<uint8_t> before = block;
            // One block beyond repair fails the whole symbol.
            if (!rs.correctDataCodewords(block, group.dataCodewords)) return std::nullopt;
            for (size_t i = 0; i < length; ++i) errors += before[i] != block[i];
            data.insert(data.end(), block.begin(), block.begin() + group.dataCodewords);
            position += length;
        }
    std::optional<TDecoderResult> result = decodeData(data, info->ecLevel);
    if (result) result->ErrorsCorrected = errors;
    return result;
}

} // namespace barcode::hanxin
