/*
 * Turns the codewords of a symbol into text. decodeCodewords corrects errors first, cuts off the
 * check codewords (and the length descriptor of a full symbol), and hands the rest to one
 * TDataDecoder. Its run() walks the data once with a shared cursor: codewords from 900 up change
 * the state or trigger an action, and lower ones go to the text, byte or numeric reader in force.
 * The readers pass bytes to one ECI-aware builder, whose text is fetched after run() succeeds.
 * Malformed input makes the step return false, and the whole symbol is then dropped.
 */
#include "barcode/Pdf417/Pdf417Decoder.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "barcode/Model/EciText.h"

namespace barcode::pdf417 {

namespace {

// Besides switching to text, 900 serves throughout as the boundary: codewords below it carry data,
// those from it up are functions.
constexpr int TEXT_LATCH = 900;
constexpr int BYTE_LATCH = 901;
constexpr int NUMERIC_LATCH = 902;
constexpr int BYTE_SHIFT = 913;
constexpr int LINKAGE = 918;
constexpr int LINKAGE_OTHER = 920;
constexpr int READER_INIT = 921;
constexpr int MACRO_TERMINATOR = 922;
constexpr int MACRO_OPTIONAL_FIELD = 923;
constexpr int BYTE_LATCH_6 = 924;
constexpr int ECI_USER = 925;
constexpr int ECI_GENERAL = 926;
constexpr int ECI_CHARSET = 927;
constexpr int MACRO_BLOCK = 928;

constexpr int kMaxCodewords = 928;
// 900^15 is about 2.06e44, a 45-digit number, so a full group holds the leading 1 and 44 digits.
constexpr int kNumericGroup = 15;

// Characters of the text sub-modes; values 26..29 are handled apart where they switch sub-modes.
constexpr std::string_view kMixed = "0123456789&\r\t,:#-.$/+%*=^";
// 29 characters for values 0..28; value 29 has no entry and must be tested for before indexing.
constexpr std::string_view kPunctuation = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

enum class TSubMode { Alpha, Lower, Mixed, Punctuation };

// The decimal digits of a group of numeric-compaction codewords (base 900), leading "1" removed;
// empty when the group does not start with that "1".
std::string numericGroup(const std::vector<int>& group) {
    // Long multiplication by 900 on decimal digits, since a full group exceeds 64 bits. For {1,
    // 100} the number is 1 * 900 + 100 = 1000, stored as 0, 0, 0, 1, and the result is "000". The
    // leading 1 is what preserves the zeros.
    std::vector<uint8_t> digits; // least significant first
    for (int cw : group) {
        int carry = cw;
        for (uint8_t& d : digits) {
            const int v = d * 900 + carry;
            d = static_cast<uint8_t>(v % 10);
            carry = v / 10;
        }
        while (carry > 0) {
            digits.push_back(static_cast<uint8_t>(carry % 10));
            carry /= 10;
        }
    }
    // A bare 1 carries no digits and is refused too, so callers can treat an empty result as
    // failure.
    if (digits.size() < 2 || digits.back() != 1) return {};
    std::string result;
    for (size_t i = digits.size() - 1; i-- > 0;) result.push_back(static_cast<char>('0' + digits[i]));
    return result;
}

class TDataDecoder {
public:
    // Keeps a reference, so the vector must outlive the decoder.
    TDataDecoder(const std::vector<int>& data) : FData(data) {}

    // Each reader is entered on a codeword below 900 and consumes at least that one, so the loop
    // always advances.
    bool run() {
        FMode = TEXT_LATCH;
        while (FPos < size()) {
            const int cw = FData[static_cast<size_t>(FPos)];
            if (cw < TEXT_LATCH) {
                bool ok = false;
                if (FMode == TEXT_LATCH)
                    ok = textRun();
                else if (FMode == BYTE_LATCH || FMode == BYTE_LATCH_6)
                    ok = bytes(FMode == BYTE_LATCH_6);
                else
                    ok = numeric();
                if (!ok) return false;
                continue;
            }
            ++FPos;
            switch (cw) {
            case TEXT_LATCH:
                // The latch goes back to Alpha even if text was already in force with another
                // sub-mode.
                FMode = TEXT_LATCH;
                FSubMode = TSubMode::Alpha;
                break;
            case BYTE_LATCH:
            case BYTE_LATCH_6:
            case NUMERIC_LATCH: FMode = cw; break;
            // Takes one byte in whatever mode is in force and leaves FMode and FSubMode alone, so
            // an interrupted text run resumes in its latched sub-mode.
            case BYTE_SHIFT:
                if (FPos >= size() || FData[static_cast<size_t>(FPos)] > 255) return false;
                FBuilder.putByte(static_cast<uint8_t>(FData[static_cast<size_t>(FPos++)]));
                break;
            // ECI designators: a value below 900 in one codeword, general-purpose values from 900 in
            // two, user-defined ones from 810900 in one.
            case ECI_CHARSET:
            case ECI_GENERAL:
            case ECI_USER: {
                // For example, 926 followed by 1, 100 gives 1 * 900 + 100 + 900 = 1900, and 925
                // followed by 5 gives 810905.
                const int count = cw == ECI_GENERAL ? 2 : 1;
                if (FPos + count > size()) return false;
                int value = 0;
                for (int k = 0; k < count; ++k) {
                    const int part = FData[static_cast<size_t>(FPos++)];
                    if (part >= TEXT_LATCH) return false;
                    value = value * 900 + part;
                }
                if (cw == ECI_GENERAL) value += 900;
                if (cw == ECI_USER) value += 810900;
                FBuilder.setEci(value);
                break;
            }
            case MACRO_BLOCK:
                // The control block ends the data.
                if (!macro()) return false;
                FPos = size();
                break;
            // FPos has already moved past this codeword, so 1 means it stood at index 0 of the
            // data.
            case READER_INIT:
                // A symbol that programs the reader says so first of all; anywhere else it is
                // malformed.
                if (FPos != 1) return false;
                readerInit = true;
                break;
            case LINKAGE:
            case LINKAGE_OTHER:
            default:
                // A symbol linked to another one, reserved and emulation codewords: no data to give.
                return false;
            }
        }
        return true;
    }

    // The text; called once, after run().
    std::string result() { return FBuilder.finish(); }
    std::vector<int> unknownEcis() const { return FBuilder.unknownEcis(); }
    // Stays -1 without a Macro block.
    int index = -1;
    // 0 means the number of segments is not known.
    int count = 0;
    std::string fileId;
    bool readerInit = false;

private:
    int size() const { return static_cast<int>(FData.size()); }

    bool emitText(int value) {
        // One value of a text codeword in the current sub-mode; shifts apply to the next value only.
        const TSubMode mode = FShift ? FShiftMode : FSubMode;
        const bool shifted = FShift;
        // Cleared before the value is handled, so a shift set below survives to the next value and
        // no further.
        FShift = false;
        switch (mode) {
        case TSubMode::Alpha:
        case TSubMode::Lower:
            if (value < 26) {
                FBuilder.putByte(static_cast<uint8_t>((mode == TSubMode::Alpha ? 'A' : 'a') + value));
            } else if (value == 26) {
                FBuilder.putByte(' ');
            } else if (shifted) {
                return false; // a shifted character that is itself a switch
            } else if (value == 27) {
                // The same value latches Lower from Alpha, but from Lower it only shifts a single
                // character to Alpha.
                if (mode == TSubMode::Alpha) {
                    FSubMode = TSubMode::Lower;
                } else {
                    FShift = true;
                    FShiftMode = TSubMode::Alpha;
                }
            } else if (value == 28) {
                FSubMode = TSubMode::Mixed;
            } else {
                FShift = true;
                FShiftMode = TSubMode::Punctuation;
            }
            return true;
        case TSubMode::Mixed:
            if (value < 25) {
                FBuilder.putByte(static_cast<uint8_t>(kMixed[static_cast<size_t>(value)]));
            } else if (value == 26) {
                FBuilder.putByte(' ');
            } else if (shifted) {
                return false;
            } else if (value == 25) {
                // A latch, unlike value 29 below: Punctuation holds until its own value 29 leads
                // to Alpha, not back to Mixed.
                FSubMode = TSubMode::Punctuation;
            } else if (value == 27) {
                FSubMode = TSubMode::Lower;
            } else if (value == 28) {
                FSubMode = TSubMode::Alpha;
            } else {
                FShift = true;
                FShiftMode = TSubMode::Punctuation;
            }
            return true;
        case TSubMode::Punctuation:
            if (value < 29) {
                FBuilder.putByte(static_cast<uint8_t>(kPunctuation[static_cast<size_t>(value)]));
            } else if (!shifted) {
                FSubMode = TSubMode::Alpha;
            }
            // value 29 after a shift is the padding that completes a codeword
            return true;
        }
        return false;
    }

    // Each codeword is two values in base 30. {27, 59} splits into 0, 27, 1, 29: "A", latch Lower,
    // "b", and a final punctuation shift that serves as padding.
    bool textRun() {
        while (FPos < size() && FData[static_cast<size_t>(FPos)] < TEXT_LATCH) {
            const int cw = FData[static_cast<size_t>(FPos++)];
            if (!emitText(cw / 30) || !emitText(cw % 30)) return false;
        }
        // A shift left pending by padding must not reach the first character of a later text run.
        FShift = false;
        return true;
    }

    bool bytes(bool whole) {
        std::vector<int> run;
        while (FPos < size() && FData[static_cast<size_t>(FPos)] < TEXT_LATCH)
            run.push_back(FData[static_cast<size_t>(FPos++)]);
        // With 901, five codewords make (5 - 1) / 5 = 0 groups and five single bytes, and six make
        // one group and one byte. With 924, five make one group, and any remainder is read as
        // single bytes.
        const size_t n = run.size();
        // Groups of five codewords hold six bytes; in the 901 mode the last 1..5 codewords hold one byte each.
        const size_t groups = whole ? n / 5 : (n == 0 ? 0 : (n - 1) / 5);
        for (size_t g = 0; g < groups; ++g) {
            uint64_t value = 0;
            // {0, 0, 0, 1, 100} gives 1000, written high byte first as 0, 0, 0, 0, 3, 232.
            for (size_t i = 0; i < 5; ++i) value = value * 900 + static_cast<uint64_t>(run[g * 5 + i]);
            // 900^5 is about 5.9e14 but six bytes reach only about 2.8e14, so some groups have no
            // byte form.
            if (value >= (uint64_t{1} << 48)) return false;
            for (int shift = 40; shift >= 0; shift -= 8) FBuilder.putByte(static_cast<uint8_t>(value >> shift));
        }
        for (size_t i = groups * 5; i < n; ++i) {
            if (run[i] > 255) return false;
            FBuilder.putByte(static_cast<uint8_t>(run[i]));
        }
        return true;
    }

    bool numeric() {
        std::vector<int> group;
        // Empties the group on success, ready for the next fifteen codewords.
        auto flushGroup = [&]() {
            const std::string digits = numericGroup(group);
            if (digits.empty()) return false;
            for (char c : digits) FBuilder.putByte(static_cast<uint8_t>(c));
            group.clear();
            return true;
        };
        while (FPos < size() && FData[static_cast<size_t>(FPos)] < TEXT_LATCH) {
            group.push_back(FData[static_cast<size_t>(FPos++)]);
            if (group.size() == kNumericGroup && !flushGroup()) return false;
        }
        // A run whose length is a multiple of fifteen leaves nothing to flush; a shorter last
        // group is converted on its own.
        return group.empty() || flushGroup();
    }

    // The codewords below 900 from the current position, as one numeric group.
    std::string numericField() {
        std::vector<int> group;
        while (FPos < size() && FData[static_cast<size_t>(FPos)] < TEXT_LATCH &&
               static_cast<int>(group.size()) < kNumericGroup)
            group.push_back(FData[static_cast<size_t>(FPos++)]);
        return numericGroup(group);
    }

    bool macro() {
        // Segment index: five digits in numeric compaction, which take two codewords.
        if (FPos + 2 > size()) return false;
        // Index 3 is sent as 100003 = 111 * 900 + 103, so {111, 103} gives "00003".
        const std::string segment =
            numericGroup({FData[static_cast<size_t>(FPos)], FData[static_cast<size_t>(FPos) + 1]});
        FPos += 2;
        if (segment.size() != 5) return false;
        index = std::stoi(segment);
        // File id: each codeword as three digits, up to an optional field or the terminator.
        while (FPos < size() && FData[static_cast<size_t>(FPos)] < TEXT_LATCH) {
            // Leading zeros are kept: codeword 7 adds "007".
            const int cw = FData[static_cast<size_t>(FPos++)];
            fileId.push_back(static_cast<char>('0' + cw / 100));
            fileId.push_back(static_cast<char>('0' + cw / 10 % 10));
            fileId.push_back(static_cast<char>('0' + cw % 10));
        }
        bool last = false;
        while (FPos < size()) {
            const int cw = FData[static_cast<size_t>(FPos++)];
            if (cw == MACRO_TERMINATOR) {
                last = true;
            } else if (cw == MACRO_OPTIONAL_FIELD) {
                if (FPos >= size()) return false;
                const int field = FData[static_cast<size_t>(FPos++)];
                if (field == 1) {
                    const std::string digits = numericField();
                    // Five digits at most, so the conversion to int cannot overflow. Codewords
                    // left over in this field are passed over by the loop below.
                    if (digits.empty() || digits.size() > 5) return false;
                    count = std::stoi(digits);
                }
                // Other fields (file name, time stamp, sender, ...) are skipped.
                while (FPos < size() && FData[static_cast<size_t>(FPos)] != MACRO_OPTIONAL_FIELD &&
                       FData[static_cast<size_t>(FPos)] != MACRO_TERMINATOR)
                    ++FPos;
            } else if (cw != TEXT_LATCH) {
                return false; // only padding may follow
            }
        }
        // Indexes start at 0, so a last segment with index 4 means five segments, unless a count
        // field already gave the number.
        if (count == 0 && last) count = index + 1;
        if (count > 0 && index >= count) return false;
        return true;
    }

    const std::vector<int>& FData;
    int FPos = 0;
    int FMode = TEXT_LATCH;
    TSubMode FSubMode = TSubMode::Alpha;
    // FShiftMode has meaning only while this is set.
    bool FShift = false;
    TSubMode FShiftMode = TSubMode::Alpha;
    TEciText FBuilder; // bytes in the character set of the ECI in force, ISO-8859-1 before any
};

} // namespace

// The codewords come by value because the correction rewrites them in place.
std::optional<TPdf417Content> decodeCodewords(std::vector<int> codewords, const std::vector<int>& erasures,
                                              int ecCodewords, bool micro) {
    const int n = static_cast<int>(codewords.size());
    if (n > kMaxCodewords || ecCodewords < 2 || ecCodewords >= n) return std::nullopt;
    if (!correctErrors(codewords, erasures, ecCodewords)) return std::nullopt;
    // Everything below reads corrected values, the length descriptor included, so the correction
    // has to come first.
    const int dataCount = n - ecCodewords;
    std::vector<int> data;
    if (micro) {
        data.assign(codewords.begin(), codewords.begin() + dataCount);
    } else {
        // The length descriptor counts the data codewords, itself and the padding included.
        if (codewords[0] != dataCount || dataCount < 2) return std::nullopt;
        data.assign(codewords.begin() + 1, codewords.begin() + dataCount);
    }
    TDataDecoder decoder(data);
    if (!decoder.run()) return std::nullopt;
    std::vector<int> unknownEcis = decoder.unknownEcis();
    std::string text = decoder.result();
    // A symbol that yields no text counts as undecoded, even if its Macro block or reader flag was
    // read.
    if (text.empty()) return std::nullopt;

    std::string level;
    if (micro) {
        // Whole percent, rounded down: 8 check codewords of 30 give "26%".
        level = std::to_string(ecCodewords * 100 / n) + "%";
    } else {
        // Level l has 2^(l + 1) check codewords, from 2 at level 0 to 512 at level 8, so 64 gives
        // "5". Any other number is refused.
        for (int l = 0; l <= 8; ++l)
            if (ecCodewords == 2 << l) level = std::to_string(l);
        if (level.empty()) return std::nullopt;
    }
    TPdf417Content content{TDecoderResult({}, std::move(text), nullptr, level), {}};
    content.decoded.UnknownEcis = std::move(unknownEcis);
    content.details.structuredAppendIndex = decoder.index;
    content.details.structuredAppendCount = decoder.count;
    content.details.structuredAppendId = decoder.fileId;
    content.details.readerInit = decoder.readerInit;
    return content;
}

} // namespace barcode::pdf417
