#include "barcode/QrCode/Internal/DecodedBitStreamParser.h"

#include <vector>

#include "barcode/Common/Exceptions.h"
#include "barcode/Common/Unicode.h"
#include "barcode/Model/BitSource.h"
#include "barcode/Model/CharacterSetECI.h"
#include "barcode/Model/EciText.h"
#include "barcode/Model/StringUtils.h"
#include "barcode/QrCode/Internal/Mode.h"

namespace barcode::qrcode {

namespace {

constexpr char ALPHANUMERIC_CHARS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
constexpr int ALPHANUMERIC_COUNT = 45;
constexpr uint32_t GROUP_SEPARATOR = 29;

char toAlphaNumericChar(int value) {
    if (value < 0 || value >= ALPHANUMERIC_COUNT) throw EFormatError();
    return ALPHANUMERIC_CHARS[value];
}

// Bytes in a named character set as UTF-8; nothing when the conversion fails.
std::optional<std::string> convertBytes(std::span<const uint8_t> bytes, const std::string& encodingName) {
    try {
        return TStringUtils::convert(bytes, encodingName);
    } catch (const EBarcodeError&) {
        return std::nullopt;
    }
}

// The text of the segments. `readbarcode`'s scan converts each byte segment on its own, in the
// character set of the ECI in force or in a guessed one, and gives up on an ECI that names no
// character set of its table. With DEFINED_CHARACTER_SETS the text is a TEciText: bytes without an
// ECI are ISO-8859-1, or UTF-8 when they are well-formed UTF-8, or Shift JIS when they can be
// nothing else (the character set QR codes were made for, written without an ECI by many
// encoders), and no ECI ends the stream.
class TSegmentText {
public:
    explicit TSegmentText(const THints* hints)
        : FHints(hints), FDefined(hasHint(hints, TDecodeHintType::DEFINED_CHARACTER_SETS)),
          FEciText(plainCharacterSet(hints), true, true) {}

    bool empty() const { return FDefined ? FEciText.empty() : FText.empty(); }
    void append(std::string_view text) {
        if (FDefined)
            FEciText.putText(text);
        else
            FText += text;
    }
    // False when the bytes do not convert.
    bool appendBytes(std::span<const uint8_t> bytes) {
        if (FDefined) {
            FEciText.putBytes(bytes);
            return true;
        }
        const std::string encoding =
            FCharacterSet != nullptr ? FCharacterSet->encodingName() : TStringUtils::guessEncoding(bytes, FHints);
        const auto text = convertBytes(bytes, encoding);
        if (!text) return false;
        FText += *text;
        return true;
    }
    // False when the stream cannot go on; raises EListError for an unregistered value below 900
    // in `readbarcode`'s way.
    bool setEci(int value) {
        if (FDefined) {
            FEciText.setEci(value);
            return true;
        }
        FCharacterSet = TCharacterSetECI::getCharacterSetECIByValue(value);
        return FCharacterSet != nullptr;
    }
    std::string finish() { return FDefined ? FEciText.finish() : std::move(FText); }
    std::vector<int> unknownEcis() const { return FDefined ? FEciText.unknownEcis() : std::vector<int>{}; }

private:
    static std::string plainCharacterSet(const THints* hints) {
        const std::string* name = hints != nullptr ? hints->text(TDecodeHintType::CHARACTER_SET) : nullptr;
        return name != nullptr ? *name : std::string();
    }

    const THints* FHints;
    bool FDefined;
    std::string FText;
    const TCharacterSetECI* FCharacterSet = nullptr;
    TEciText FEciText;
};

bool decodeNumericSegment(TBitSource& bits, TSegmentText& out, int count) {
    std::string result;
    auto appendDigits = [&result](int value, int digits) {
        char buffer[3];
        for (int i = digits - 1; i >= 0; --i) {
            buffer[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        result.append(buffer, static_cast<size_t>(digits));
    };
    while (count >= 3) {
        if (bits.available() < 10) return false;
        const int threeDigits = bits.readBits(10);
        if (threeDigits >= 1000) return false;
        appendDigits(threeDigits, 3);
        count -= 3;
    }
    if (count == 2) {
        if (bits.available() < 7) return false;
        const int twoDigits = bits.readBits(7);
        if (twoDigits >= 100) return false;
        appendDigits(twoDigits, 2);
    } else if (count == 1) {
        if (bits.available() < 4) return false;
        const int digit = bits.readBits(4);
        if (digit >= 10) return false;
        appendDigits(digit, 1);
    }
    out.append(result);
    return true;
}

bool decodeAlphanumericSegment(TBitSource& bits, TSegmentText& out, int count, bool fc1InEffect) {
    std::string segment;
    while (count > 1) {
        if (bits.available() < 11) return false;
        const int pair = bits.readBits(11);
        segment += toAlphaNumericChar(pair / 45);
        segment += toAlphaNumericChar(pair % 45);
        count -= 2;
    }
    if (count == 1) {
        if (bits.available() < 6) return false;
        segment += toAlphaNumericChar(bits.readBits(6));
    }
    if (!fc1InEffect) {
        out.append(segment);
        return true;
    }
    // Under FNC1 a doubled "%" stands for "%" and a lone one for the group separator.
    std::string result;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            result += segment[i];
        } else if (i + 1 < segment.size() && segment[i + 1] == '%') {
            result += '%';
            ++i;
        } else {
            appendCodePoint(result, GROUP_SEPARATOR);
        }
    }
    out.append(result);
    return true;
}

bool decodeByteSegment(TBitSource& bits, TSegmentText& out, int count, TByteSegments& byteSegments) {
    if (static_cast<int64_t>(count) * 8 > bits.available()) return false;
    std::vector<uint8_t> readBytes(static_cast<size_t>(count));
    for (uint8_t& b : readBytes) b = static_cast<uint8_t>(bits.readBits(8));
    if (!out.appendBytes(readBytes)) return false;
    byteSegments.add(std::move(readBytes));
    return true;
}

// Kanji (Shift_JIS) and Hanzi (GB 2312) characters: 13 bits each, rebuilt into a double-byte code.
struct TDoubleByteMode {
    int divisor;
    int threshold;
    int lowOffset;
    int highOffset;
    const char* encoding;
};
constexpr TDoubleByteMode KANJI_CODING{0xC0, 0x1F00, 0x8140, 0xC140, TStringUtils::SHIFT_JIS};
constexpr TDoubleByteMode HANZI_CODING{0x60, 0x0A00, 0xA1A1, 0xA6A1, TStringUtils::GB2312};

bool decodeDoubleByteSegment(TBitSource& bits, TSegmentText& out, int count, const TDoubleByteMode& coding) {
    if (static_cast<int64_t>(count) * 13 > bits.available()) return false;
    std::vector<uint8_t> buffer;
    buffer.reserve(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int value = bits.readBits(13);
        int assembled = ((value / coding.divisor) << 8) | (value % coding.divisor);
        assembled += assembled < coding.threshold ? coding.lowOffset : coding.highOffset;
        buffer.push_back(static_cast<uint8_t>((assembled >> 8) & 0xFF));
        buffer.push_back(static_cast<uint8_t>(assembled & 0xFF));
    }
    const auto text = convertBytes(buffer, coding.encoding);
    if (!text) return false;
    out.append(*text);
    return true;
}

int parseECIValue(TBitSource& bits) {
    const int firstByte = bits.readBits(8);
    if ((firstByte & 0x80) == 0) return firstByte & 0x7F;
    if ((firstByte & 0xC0) == 0x80) return ((firstByte & 0x3F) << 8) | bits.readBits(8);
    if ((firstByte & 0xE0) == 0xC0) return ((firstByte & 0x1F) << 16) | bits.readBits(16);
    throw EArgumentError("Bad ECI bits starting with byte " + std::to_string(firstByte));
}

} // namespace

std::optional<TDecoderResult> TDecodedBitStreamParser::decode(std::span<const uint8_t> bytes, int versionNumber,
                                                              const std::string& ecLevelName, const THints* hints) {
    return decode(bytes, TBitStreamLayout::qr(versionNumber), ecLevelName, hints);
}

std::optional<TDecoderResult> TDecodedBitStreamParser::decode(std::span<const uint8_t> bytes,
                                                              const TBitStreamLayout& layout,
                                                              const std::string& ecLevelName, const THints* hints,
                                                              int bitCount) {
    TBitSource bits = bitCount < 0 ? TBitSource(bytes) : TBitSource(bytes, bitCount);
    TSegmentText text(hints);
    auto byteSegments = std::make_shared<TByteSegments>();
    int symbolSequence = -1;
    int parityData = -1;
    bool fc1InEffect = false;
    bool gs1 = false; // FNC1 in first position, before any data

    // The data ends at a run of zero bits as long as the terminator, or where fewer bits than
    // that are left.
    auto atTerminator = [&layout](TBitSource source) {
        return source.available() < layout.terminatorBits || source.readBits(layout.terminatorBits) == 0;
    };
    auto readMode = [&layout](TBitSource& source) -> const TMode& {
        const int indicator = layout.modeIndicatorBits > 0 ? source.readBits(layout.modeIndicatorBits) : 0;
        const TMode* mode =
            indicator < TBitStreamLayout::MAX_INDICATORS ? layout.modes[static_cast<size_t>(indicator)] : nullptr;
        if (mode == nullptr) throw EArgumentError("Invalid arguments");
        return *mode;
    };
    auto readCount = [&layout](TBitSource& source, const TMode& mode) {
        const int width = layout.countBits(mode);
        if (width == 0) throw EArgumentError("Character count doesn't apply to this mode");
        return source.readBits(width);
    };

    // Reading past the end or an indicator that names no mode are argument errors of the bit
    // source and the mode table: they make the stream malformed. Format and list errors escape.
    try {
        while (!atTerminator(bits)) {
            const TMode& mode = readMode(bits);
            if (mode == TMode::TERMINATOR) break;
            if (mode == TMode::FNC1_FIRST_POSITION || mode == TMode::FNC1_SECOND_POSITION) {
                if (mode == TMode::FNC1_FIRST_POSITION && text.empty()) gs1 = true;
                fc1InEffect = true;
            } else if (mode == TMode::STRUCTURED_APPEND) {
                if (bits.available() < 16) return std::nullopt;
                symbolSequence = bits.readBits(8);
                parityData = bits.readBits(8);
            } else if (mode == TMode::ECI) {
                if (!text.setEci(parseECIValue(bits))) return std::nullopt;
            } else if (mode == TMode::HANZI) {
                const int subset = bits.readBits(4);
                const int count = readCount(bits, mode);
                constexpr int GB2312_SUBSET = 1;
                if (subset == GB2312_SUBSET && !decodeDoubleByteSegment(bits, text, count, HANZI_CODING))
                    return std::nullopt;
            } else {
                const int count = readCount(bits, mode);
                bool ok = false;
                if (mode == TMode::NUMERIC)
                    ok = decodeNumericSegment(bits, text, count);
                else if (mode == TMode::ALPHANUMERIC)
                    ok = decodeAlphanumericSegment(bits, text, count, fc1InEffect);
                else if (mode == TMode::BYTE)
                    ok = decodeByteSegment(bits, text, count, *byteSegments);
                else if (mode == TMode::KANJI)
                    ok = decodeDoubleByteSegment(bits, text, count, KANJI_CODING);
                if (!ok) return std::nullopt;
            }
        }
    } catch (const EArgumentError&) {
        return std::nullopt;
    }

    if (byteSegments->count() == 0) byteSegments.reset();
    std::vector<int> unknownEcis = text.unknownEcis();
    TDecoderResult decoded(std::vector<uint8_t>(bytes.begin(), bytes.end()), text.finish(), std::move(byteSegments),
                           ecLevelName, symbolSequence, parityData);
    decoded.Gs1 = gs1;
    decoded.UnknownEcis = std::move(unknownEcis);
    return decoded;
}

} // namespace barcode::qrcode
