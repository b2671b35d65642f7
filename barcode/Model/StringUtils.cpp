/*
 * Picks a character encoding for raw bytes and converts bytes to UTF-8. guessEncoding returns the
 * hinted name if there is one, and otherwise scans the bytes, striking out encodings they cannot
 * belong to and gathering counts that settle what remains. convert translates an encoding name
 * into one for iconv through converterName, opens a descriptor held by TIconv, and puts a
 * replacement character where input cannot be decoded.
 */
#include "barcode/Model/StringUtils.h"

#include <iconv.h>

#include <cerrno>
#include <map>

#include "barcode/Common/Exceptions.h"

namespace barcode {

// ---------------------------------------------------------------------------------------------
// Encoding guess

std::string TStringUtils::guessEncoding(std::span<const uint8_t> bytes, const THints* hints) {
    // A hint takes precedence over the bytes and is returned exactly as given; whether the name is
    // usable is decided in convert.
    if (hints != nullptr) {
        const std::string* characterSet = hints->text(TDecodeHintType::CHARACTER_SET);
        if (characterSet != nullptr && !characterSet->empty()) return *characterSet;
    }

    const size_t length = bytes.size();
    // Each candidate can only be ruled out, never reinstated, so the scan may stop as soon as all
    // three are gone.
    bool canBeISO88591 = true;
    bool canBeShiftJIS = true;
    bool canBeUTF8 = true;
    int utf8BytesLeft = 0;
    int utf2BytesChars = 0;
    int utf3BytesChars = 0;
    int utf4BytesChars = 0;
    int sjisBytesLeft = 0;
    int sjisKatakanaChars = 0;
    int sjisCurKatakanaWordLength = 0;
    int sjisCurDoubleBytesWordLength = 0;
    int sjisMaxKatakanaWordLength = 0;
    int sjisMaxDoubleBytesWordLength = 0;
    int isoHighOther = 0;

    for (size_t i = 0; i < length && (canBeISO88591 || canBeShiftJIS || canBeUTF8); ++i) {
        const int value = bytes[i];

        if (canBeUTF8) {
            // utf8BytesLeft is the number of continuation bytes still due. A lead byte raises it
            // by one for each length bit after the first: 0xE2 has 0x40 and 0x20 set but not 0x10,
            // so two bytes must follow and it counts as a three-byte character.
            if (utf8BytesLeft > 0) {
                if ((value & 0x80) == 0)
                    canBeUTF8 = false;
                else
                    --utf8BytesLeft;
            } else if ((value & 0x80) != 0) {
                // A continuation byte with no character open.
                if ((value & 0x40) == 0) {
                    canBeUTF8 = false;
                } else {
                    ++utf8BytesLeft;
                    if ((value & 0x20) == 0) {
                        ++utf2BytesChars;
                    } else {
                        ++utf8BytesLeft;
                        if ((value & 0x10) == 0) {
                            ++utf3BytesChars;
                        } else {
                            ++utf8BytesLeft;
                            if ((value & 0x08) == 0)
                                ++utf4BytesChars;
                            else
                                canBeUTF8 = false;
                        }
                    }
                }
            }
        }

        if (canBeISO88591) {
            // 0x80 to 0x9F are control codes in ISO-8859-1 and rule it out. 0xA0 to 0xBF and the
            // signs 0xD7 and 0xF7 are legal but not letters; their share of the text is weighed
            // after the scan.
            if (value > 0x7F && value < 0xA0)
                canBeISO88591 = false;
            else if (value > 0x9F && (value < 0xC0 || value == 0xD7 || value == 0xF7))
                ++isoHighOther;
        }

        if (canBeShiftJIS) {
            if (sjisBytesLeft > 0) {
                // The second byte of a pair must lie in 0x40 to 0xFC, leaving out 0x7F. It touches
                // no run counter, so pairs that follow each other form one run: 0x82 0xA0 0x82
                // 0xA2 is a double-byte run of 2.
                if (value < 0x40 || value == 0x7F || value > 0xFC)
                    canBeShiftJIS = false;
                else
                    --sjisBytesLeft;
            } else if (value == 0x80 || value == 0xA0 || value > 0xEF) {
                canBeShiftJIS = false;
            } else if (value > 0xA0 && value < 0xE0) {
                // Half-width katakana.
                ++sjisKatakanaChars;
                // Each kind of character ends the other kind's run, and a byte below 0x80 outside
                // a pair ends both.
                sjisCurDoubleBytesWordLength = 0;
                ++sjisCurKatakanaWordLength;
                if (sjisCurKatakanaWordLength > sjisMaxKatakanaWordLength)
                    sjisMaxKatakanaWordLength = sjisCurKatakanaWordLength;
            } else if (value > 0x7F) {
                // Lead byte of a double-byte character.
                ++sjisBytesLeft;
                sjisCurKatakanaWordLength = 0;
                ++sjisCurDoubleBytesWordLength;
                if (sjisCurDoubleBytesWordLength > sjisMaxDoubleBytesWordLength)
                    sjisMaxDoubleBytesWordLength = sjisCurDoubleBytesWordLength;
            } else {
                sjisCurKatakanaWordLength = 0;
                sjisCurDoubleBytesWordLength = 0;
            }
        }
    }

    // Input that stops in the middle of a character does not fit the encoding, here or in the next
    // check.
    if (canBeUTF8 && utf8BytesLeft > 0) canBeUTF8 = false;
    if (canBeShiftJIS && sjisBytesLeft > 0) canBeShiftJIS = false;

    // The mark counts only when at least one more byte follows it.
    const bool utf8Bom = length > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    // UTF-8 needs positive evidence, because plain ASCII fits all three candidates and must be
    // settled further down.
    if (canBeUTF8 && (utf8Bom || utf2BytesChars + utf3BytesChars + utf4BytesChars > 0)) return "UTF-8";
    // Three katakana or three double-byte characters in a row are taken as real Japanese text.
    if (canBeShiftJIS && (ASSUME_SHIFT_JIS || sjisMaxKatakanaWordLength >= 3 || sjisMaxDoubleBytesWordLength >= 3))
        return SHIFT_JIS;
    if (canBeISO88591 && canBeShiftJIS) {
        // Both encodings still fit. Shift_JIS wins if the only katakana are one adjacent pair, or
        // if at least a tenth of the bytes are high non-letters: 2 in 20 bytes are enough, 2 in 21
        // are not. Empty input also lands on Shift_JIS, as 0 >= 0 holds.
        return (sjisMaxKatakanaWordLength == 2 && sjisKatakanaChars == 2) ||
                       static_cast<size_t>(isoHighOther) * 10 >= length
                   ? SHIFT_JIS
                   : "ISO-8859-1";
    }
    if (canBeISO88591) return "ISO-8859-1";
    if (canBeShiftJIS) return SHIFT_JIS;
    if (canBeUTF8) return "UTF-8";
    return PLATFORM_DEFAULT_ENCODING;
}

// ---------------------------------------------------------------------------------------------
// Conversion to UTF-8

namespace {

// Changes only a to z, so the result does not depend on the locale.
std::string toUpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

bool isDigits(std::string_view text) {
    // Makes a bare prefix such as "CP" fail in converterName.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Names whose converter differs from the name itself. Shift_JIS and Big5 use the Microsoft
// variants, which keep every ASCII byte ASCII (plain SJIS turns 0x5C into a yen sign); the
// Chinese names share GB18030, a superset of GB2312 and GBK.
const std::map<std::string, std::string, std::less<>>& converterNames() {
    // Keys must be in upper case, because converterName looks up the upper-cased name.
    static const std::map<std::string, std::string, std::less<>> names = {
        {"SJIS", "CP932"},          {"SHIFT_JIS", "CP932"},     {"SHIFT-JIS", "CP932"},    {"CP932", "CP932"},
        {"BIG5", "CP950"},          {"CP950", "CP950"},         {"GB2312", "GB18030"},     {"GBK", "GB18030"},
        {"EUC_CN", "GB18030"},      {"EUC-CN", "GB18030"},      {"GB18030", "GB18030"},    {"CP936", "GB18030"},
        {"CP54936", "GB18030"},     {"EUC_KR", "EUC-KR"},       {"EUC-KR", "EUC-KR"},      {"CP51949", "EUC-KR"},
        {"CP437", "IBM437"},        {"UNICODEBIG", "UTF-16BE"}, {"UTF-16BE", "UTF-16BE"},  {"CP1201", "UTF-16BE"},
        {"UTF-16", "UTF-16LE"},     {"UTF-16LE", "UTF-16LE"},   {"UNICODE", "UTF-16LE"},   {"CP1200", "UTF-16LE"},
        {"UTF8", "UTF-8"},          {"UTF-8", "UTF-8"},         {"CP65001", "UTF-8"},      {"US-ASCII", "ASCII"},
        {"ASCII", "ASCII"},         {"CP20127", "ASCII"},       {"CP28591", "ISO-8859-1"}, {"CP28592", "ISO-8859-2"},
        {"CP28593", "ISO-8859-3"},  {"CP28594", "ISO-8859-4"},  {"CP28595", "ISO-8859-5"}, {"CP28596", "ISO-8859-6"},
        {"CP28597", "ISO-8859-7"},  {"CP28598", "ISO-8859-8"},  {"CP28599", "ISO-8859-9"}, {"CP28603", "ISO-8859-13"},
        {"CP28605", "ISO-8859-15"}, {"UTF-32BE", "UTF-32BE"},   {"UTF-32LE", "UTF-32LE"},
    };
    return names;
}

// The converter's name for a character-set name, or empty when the name is not acceptable.
std::string converterName(std::string_view name) {
    std::string upper = toUpperAscii(name); // not const: returned by move below
    const auto& names = converterNames();
    // The table goes first so that its aliases win over the general patterns: CP936 becomes
    // GB18030 here, whereas the numbered code page rule below would pass it on unchanged.
    if (const auto it = names.find(upper); it != names.end()) return it->second;
    // ISO8859_n and ISO-8859-n.
    for (std::string_view prefix : {std::string_view("ISO8859_"), std::string_view("ISO-8859-")})
        if (upper.starts_with(prefix) && isDigits(std::string_view(upper).substr(prefix.size())))
            return "ISO-8859-" + upper.substr(prefix.size());
    // WINDOWS-125n and the numbered code pages are known to the converter by their names.
    if (upper.starts_with("CP") && isDigits(std::string_view(upper).substr(2))) return upper;
    // The name is passed on in upper case, so windows-1252 becomes WINDOWS-1252.
    if (upper.starts_with("WINDOWS-") && isDigits(std::string_view(upper).substr(8))) return upper;
    // Any other name is refused here and never reaches iconv_open.
    return {};
}

// An open conversion descriptor, closed on scope exit.
class TIconv {
public:
    explicit TIconv(const std::string& fromCode) : FHandle(iconv_open("UTF-8", fromCode.c_str())) {}
    ~TIconv() {
        // A handle from a failed open must not be passed to iconv_close.
        if (valid()) iconv_close(FHandle);
    }
    // A copy would close the same descriptor a second time.
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // iconv_open reports failure as the handle (iconv_t)-1.
    bool valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); } // NOLINT(performance-no-int-to-ptr)
    iconv_t get() const { return FHandle; }

private:
    iconv_t FHandle;
};

// U+FFFD encoded as UTF-8.
constexpr char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD";

} // namespace

std::string TStringUtils::convert(std::span<const uint8_t> bytes, const std::string& encodingName) {
    const std::string fromCode = converterName(encodingName);
    if (fromCode.empty()) throw EEncodingError("Invalid encoding name");
    const TIconv converter(fromCode);
    // An acceptable name can still fail here if the platform's iconv has no converter for it.
    if (!converter.valid()) throw EEncodingError("Invalid encoding name");
    // The distance to skip after an invalid sequence. Stepping by whole units keeps UTF-16 and
    // UTF-32 input aligned; a single byte would shift everything after it.
    const size_t codeUnit = fromCode.starts_with("UTF-16") ? 2 : fromCode.starts_with("UTF-32") ? 4 : 1;

    std::string result;
    // Only a first estimate, since the string can grow: a one-byte katakana in CP932 takes three
    // bytes in UTF-8.
    result.reserve(bytes.size() * 2);
    // iconv's interface takes non-const input pointers but does not write through them.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    size_t inLeft = bytes.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        // iconv advances both pointers and lowers both counts, so the next turn resumes where this
        // one stopped.
        const size_t converted = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        // Stored before looking at the outcome, because a call that fails may already have
        // converted part of the input.
        result.append(buffer, static_cast<size_t>(out - buffer));
        if (converted != static_cast<size_t>(-1)) continue;
        // The output buffer was full; its contents have just been saved, so the loop goes on with
        // an empty one.
        if (errno == E2BIG) continue;
        // An invalid sequence (EILSEQ) is replaced and skipped one code unit at a time so that the
        // converter resynchronises on the next one; a truncated one at the end (EINVAL) is
        // replaced as a whole.
        result += REPLACEMENT_CHARACTER;
        // With UTF-16 and 6 bytes left, 2 are skipped and 4 tried again. If no more than one unit
        // is left, nothing remains to resynchronise on and the loop ends.
        if (errno == EILSEQ && inLeft > codeUnit) {
            in += codeUnit;
            inLeft -= codeUnit;
        } else {
            inLeft = 0;
        }
    }
    // Flush any shift state.
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    // Null input asks iconv to write out anything it still holds back, which would otherwise be
    // missing from the end of the text.
    iconv(converter.get(), nullptr, nullptr, &out, &outLeft);
    result.append(buffer, static_cast<size_t>(out - buffer));
    return result;
}

} // namespace barcode
