#include "barcode/Datamatrix/Internal/DecodedBitStreamParser.h"

#include <array>
#include <memory>
#include <vector>

#include "barcode/Common/Unicode.h"
#include "barcode/Common/Exceptions.h"
#include "barcode/Model/CharacterSetECI.h"
#include "barcode/Model/StringUtils.h"

namespace barcode::datamatrix {

namespace {

constexpr int FNC1 = 29;
constexpr int PAD = 129;
constexpr int UNLATCH = 254;

constexpr std::array<char, 40> makeBasicSet(char firstLetter) {
    std::array<char, 40> set{};
    set[0] = set[1] = set[2] = '*';
    set[3] = ' ';
    for (int i = 0; i < 10; ++i) set[static_cast<size_t>(i) + 4] = static_cast<char>('0' + i);
    for (int i = 0; i < 26; ++i) set[static_cast<size_t>(i) + 14] = static_cast<char>(firstLetter + i);
    return set;
}

constexpr std::array<char, 27> makeShift2Set() {
    std::array<char, 27> set{};
    for (int i = 0; i < 15; ++i) set[static_cast<size_t>(i)] = static_cast<char>(33 + i);
    for (int i = 0; i < 7; ++i) set[static_cast<size_t>(i) + 15] = static_cast<char>(58 + i);
    for (int i = 0; i < 5; ++i) set[static_cast<size_t>(i) + 22] = static_cast<char>(91 + i);
    return set;
}

constexpr std::array<char, 32> makeTextShift3Set() {
    std::array<char, 32> set{};
    set[0] = 96;
    for (int i = 0; i < 26; ++i) set[static_cast<size_t>(i) + 1] = static_cast<char>(65 + i);
    for (int i = 0; i < 5; ++i) set[static_cast<size_t>(i) + 27] = static_cast<char>(123 + i);
    return set;
}

constexpr std::array<char, 40> C40_BASIC_SET = makeBasicSet('A');
constexpr std::array<char, 40> TEXT_BASIC_SET = makeBasicSet('a');
constexpr std::array<char, 27> C40_SHIFT2_SET = makeShift2Set();
constexpr std::array<char, 27> TEXT_SHIFT2_SET = makeShift2Set();
constexpr std::array<char, 32> TEXT_SHIFT3_SET = makeTextShift3Set();

void appendChar(std::string& text, int code) {
    // Codes come from 16-bit characters; a negative code keeps its low 16 bits.
    appendCodePoint(text, static_cast<uint32_t>(code) & 0xFFFFu);
}

constexpr const char* DEFAULT_ENCODING = "ISO-8859-1";

// The character set an ECI names; empty for one that names none. Values 31 to 35 are named here
// as the shared table does not hold them.
std::string encodingOfEci(int value) {
    switch (value) {
    case 31: return "GBK";
    case 32: return "GB18030";
    case 33: return "UTF-16LE";
    case 34: return "UTF-32BE";
    case 35: return "UTF-32LE";
    default: break;
    }
    try {
        if (const TCharacterSetECI* characterSet = TCharacterSetECI::getCharacterSetECIByValue(value))
            return characterSet->encodingName();
    } catch (const EListError&) {
        // not a registered value
    }
    return {};
}

// An ECI designator's value from its one to three codewords after the ECI codeword; nothing when
// the codewords are cut off or the first one is no designator.
std::optional<int> readEciValue(TBitSource& bits) {
    if (bits.available() < 8) return std::nullopt;
    const int first = bits.readBits(8);
    if (first == 0 || first == 255) return std::nullopt;
    if (first <= 127) return first - 1;
    if (bits.available() < 8) return std::nullopt;
    const int second = bits.readBits(8);
    if (first <= 191) return (first - 128) * 254 + second - 1 + 127;
    if (bits.available() < 8) return std::nullopt;
    const int third = bits.readBits(8);
    return (first - 192) * 64516 + (second - 1) * 254 + third - 1 + 16383;
}

} // namespace

// The text being decoded. The one-pass reading appends every character as a code point at once;
// the full reading gathers the data bytes and converts them in the character set in force, which
// an ECI changes, so that a character of several bytes reads as one.
class TTextOut {
public:
    explicit TTextOut(const TFullReading* full)
        : FFull(full != nullptr),
          FDefaultEncoding(full != nullptr && !full->characterSet.empty() ? full->characterSet : DEFAULT_ENCODING),
          FEncoding(FDefaultEncoding) {}

    // A data character: a byte 0..255 (the one-pass reading takes any code, keeping its low 16 bits).
    void data(int code) {
        if (!FFull) {
            appendChar(FText, code);
            return;
        }
        if (code < 0 || code > 255) {
            FMalformed = true;
            return;
        }
        FPending.push_back(static_cast<uint8_t>(code));
        FEmpty = false;
    }
    // A character that is not data in the character set in force: FNC1's GS, the macro header.
    void control(int codePoint) {
        flush();
        appendChar(FText, codePoint);
        FEmpty = false;
    }
    // Base 256 bytes; the one-pass reading converts them as ISO-8859-1 on their own.
    void bytes(const std::vector<uint8_t>& bytes) {
        if (FFull) {
            FPending.insert(FPending.end(), bytes.begin(), bytes.end());
            FEmpty = FEmpty && bytes.empty();
            return;
        }
        try {
            FText += TStringUtils::convert(bytes, DEFAULT_ENCODING);
        } catch (const EEncodingError& e) {
            throw EBarcodeError(std::string("Platform does not support required encoding: ") + e.what());
        }
    }
    // FNC1: in the full reading, before any character it marks GS1 content and is no text.
    void fnc1() {
        if (FFull && FEmpty)
            FGs1 = true;
        else
            control(FNC1);
    }
    // The full reading's ECI: the bytes after it are in the character set it names.
    void eci(int value) {
        flush();
        const std::string encoding = encodingOfEci(value);
        FEncoding = encoding.empty() ? DEFAULT_ENCODING : encoding;
    }
    bool gs1() const { return FGs1; }
    bool malformed() const { return FMalformed; }
    std::string finish() {
        flush();
        return std::move(FText);
    }

private:
    void flush() {
        if (FPending.empty()) return;
        // A character set the conversion does not know keeps the bytes as ISO-8859-1.
        try {
            FText += TStringUtils::convert(FPending, FEncoding);
        } catch (const EEncodingError&) {
            FText += TStringUtils::convert(FPending, DEFAULT_ENCODING);
        }
        FPending.clear();
    }

    bool FFull;
    std::string FDefaultEncoding;
    std::string FEncoding;
    std::string FText;
    std::vector<uint8_t> FPending;
    bool FEmpty = true;
    bool FGs1 = false;
    bool FMalformed = false;
};

namespace {

// The C40 and Text schemes share their frame and differ only in their character sets.
bool readC40OrTextRun(TBitSource& bits, TTextOut& out, bool text) {
    const std::array<char, 40>& basicSet = text ? TEXT_BASIC_SET : C40_BASIC_SET;
    const std::array<char, 27>& shift2Set = text ? TEXT_SHIFT2_SET : C40_SHIFT2_SET;
    int shift = 0;
    bool upperShift = false;
    auto emit = [&](int code) {
        if (upperShift) {
            code += 128;
            upperShift = false;
        }
        out.data(code);
    };
    int values[3];
    while (bits.available() > 0) {
        // A last single codeword is ASCII.
        if (bits.available() < 16) return true;
        const int first = bits.readBits(8);
        if (first == UNLATCH) return true;
        TDecodedBitStreamParser::unpackTriple(first, bits.readBits(8), values);
        for (const int v : values) {
            switch (shift) {
            case 0:
                if (v < 3) {
                    shift = v + 1;
                } else {
                    if (v >= 40) return false;
                    emit(basicSet[static_cast<size_t>(v)]);
                }
                break;
            case 1:
                emit(v);
                shift = 0;
                break;
            case 2:
                if (v >= 0 && v < 27) {
                    emit(shift2Set[static_cast<size_t>(v)]);
                } else if (v == 27) {
                    out.fnc1();
                } else if (v == 30) {
                    upperShift = true;
                } else {
                    return false;
                }
                shift = 0;
                break;
            default:
                if (text) {
                    if (v < 0 || v >= 32) return false;
                    emit(TEXT_SHIFT3_SET[static_cast<size_t>(v)]);
                } else {
                    emit(v + 96);
                }
                shift = 0;
                break;
            }
        }
    }
    return true;
}

} // namespace

std::optional<TFullReading> fullReadingFor(const THints* hints) {
    if (!hasHint(hints, TDecodeHintType::FULL_CONTENT)) return std::nullopt;
    TFullReading full;
    if (const std::string* characterSet = hints->text(TDecodeHintType::CHARACTER_SET))
        full.characterSet = *characterSet;
    return full;
}

void TDecodedBitStreamParser::unpackTriple(int first, int second, int result[3]) {
    const int fullBitValue = first * 256 + second - 1;
    result[0] = fullBitValue / 1600;
    result[1] = (fullBitValue % 1600) / 40;
    result[2] = fullBitValue % 40;
}

int TDecodedBitStreamParser::derandomize255(int value, int position) {
    const int pseudoRandom = ((149 * position) % 255) + 1;
    const int temp = value - pseudoRandom;
    return temp >= 0 ? temp : temp + 256;
}

std::optional<TDecoderResult> TDecodedBitStreamParser::decode(std::span<const uint8_t> bytes,
                                                              const TFullReading* full) {
    if (full != nullptr && bytes.empty()) return std::nullopt;
    TBitSource bits(bytes);
    TTextOut out(full);
    std::string resultTrailer;
    auto byteSegments = std::make_shared<TByteSegments>();
    TState state{bits, out, resultTrailer, *byteSegments, full != nullptr};

    TEncodation mode = TEncodation::encAscii;
    while (mode != TEncodation::encEnd && bits.available() > 0) {
        if (mode == TEncodation::encAscii) {
            // The ASCII run decides which scheme comes next.
            if (!readAsciiRun(state, mode)) return std::nullopt;
            continue;
        }
        bool ok = false;
        switch (mode) {
        case TEncodation::encC40: ok = readC40Run(state); break;
        case TEncodation::encText: ok = readTextRun(state); break;
        case TEncodation::encAnsiX12: ok = readAnsiX12Run(state); break;
        case TEncodation::encEdifact: ok = readEdifactRun(state); break;
        case TEncodation::encBase256: ok = readBase256Run(state); break;
        case TEncodation::encAscii:
        case TEncodation::encEnd: break;
        }
        if (!ok) return std::nullopt;
        mode = TEncodation::encAscii;
    }
    if (out.malformed()) return std::nullopt;
    std::string result = out.finish();
    if (!resultTrailer.empty()) result += resultTrailer;
    std::vector<uint8_t> rawBytes(bytes.begin(), bytes.end());
    TDecoderResult decoded(std::move(rawBytes), std::move(result), byteSegments->count() > 0 ? byteSegments : nullptr,
                           std::string(), state.structuredAppendSequence, state.structuredAppendFileId);
    if (state.full) {
        decoded.Gs1 = out.gs1();
    } else {
        // FNC1 as the first codeword marks GS1 content.
        constexpr uint8_t FNC1_CODEWORD = 232;
        decoded.Gs1 = !bytes.empty() && bytes[0] == FNC1_CODEWORD;
    }
    return decoded;
}

bool TDecodedBitStreamParser::readAsciiRun(TState& state, TEncodation& mode) {
    TBitSource& bits = state.bits;
    TTextOut& out = state.out;
    bool upperShift = false;
    mode = TEncodation::encAscii;
    while (bits.available() > 0) {
        const int oneByte = bits.readBits(8);
        if (oneByte == 0) return false;
        if (oneByte <= 128) {
            // ASCII data is stored as its code plus one.
            out.data(oneByte - 1 + (upperShift ? 128 : 0));
            return true;
        }
        if (oneByte == PAD) {
            mode = TEncodation::encEnd;
            return true;
        }
        if (oneByte <= 229) {
            // Two digits 00..99 stored as their value plus 130.
            const int value = oneByte - 130;
            out.data('0' + value / 10);
            out.data('0' + value % 10);
            continue;
        }
        switch (oneByte) {
        case 230: mode = TEncodation::encC40; return true;
        case 231: mode = TEncodation::encBase256; return true;
        case 232: // FNC1
            out.fnc1();
            break;
        case 233: // structured append: the symbol's place, then the two codewords of the file id
            if (state.full) {
                if (bits.available() < 24) return false;
                state.structuredAppendSequence = bits.readBits(8);
                state.structuredAppendFileId = bits.readBits(16);
            }
            break;
        case 234: // reader programming: no text
            break;
        case 241: // ECI
            if (state.full) {
                const std::optional<int> value = readEciValue(bits);
                if (!value) return false;
                out.eci(*value);
            }
            break;
        case 235: upperShift = true; break;
        case 236:
        case 237: {
            // Macro 05 / 06: header now, RS EOT trailer at the very end.
            for (const char c : std::string("[)>")) out.control(c);
            out.control(30);
            out.control('0');
            out.control(oneByte == 236 ? '5' : '6');
            out.control(FNC1);
            std::string trailer;
            appendChar(trailer, 30);
            appendChar(trailer, 4);
            state.resultTrailer.insert(0, trailer);
            break;
        }
        case 238: mode = TEncodation::encAnsiX12; return true;
        case 239: mode = TEncodation::encText; return true;
        case 240: mode = TEncodation::encEdifact; return true;
        default:
            // Only an unlatch as the very last codeword is tolerated.
            if (oneByte != UNLATCH || bits.available() != 0) return false;
            break;
        }
    }
    return true;
}

bool TDecodedBitStreamParser::readC40Run(TState& state) { return readC40OrTextRun(state.bits, state.out, false); }

bool TDecodedBitStreamParser::readTextRun(TState& state) { return readC40OrTextRun(state.bits, state.out, true); }

bool TDecodedBitStreamParser::readAnsiX12Run(TState& state) {
    TBitSource& bits = state.bits;
    int values[3];
    while (bits.available() > 0) {
        // A last single codeword is ASCII.
        if (bits.available() < 16) return true;
        const int first = bits.readBits(8);
        if (first == UNLATCH) return true;
        unpackTriple(first, bits.readBits(8), values);
        for (const int v : values) {
            if (v == 0) {
                state.out.data(13);
            } else if (v == 1) {
                state.out.data('*');
            } else if (v == 2) {
                state.out.data('>');
            } else if (v == 3) {
                state.out.data(' ');
            } else if (v >= 4 && v < 14) {
                state.out.data(v + 44);
            } else if (v >= 14 && v < 40) {
                state.out.data(v + 51);
            } else {
                return false;
            }
        }
    }
    return true;
}

bool TDecodedBitStreamParser::readEdifactRun(TState& state) {
    TBitSource& bits = state.bits;
    while (bits.available() > 0) {
        // Two codewords or fewer left: they are ASCII.
        if (bits.available() < 24) return true;
        for (int i = 0; i < 4; ++i) {
            int edifactValue = bits.readBits(6);
            if (edifactValue == 31) {
                // Unlatch: the rest of the current byte is padding.
                const int bitsLeft = 8 - bits.BitOffset;
                if (bitsLeft != 8) bits.readBits(bitsLeft);
                return true;
            }
            if ((edifactValue & 0x20) == 0) edifactValue |= 0x40;
            state.out.data(edifactValue);
        }
    }
    return true;
}

bool TDecodedBitStreamParser::readBase256Run(TState& state) {
    TBitSource& bits = state.bits;
    int codewordPosition = bits.ByteOffset + 1;
    const int d1 = derandomize255(bits.readBits(8), codewordPosition++);
    int count;
    if (d1 == 0) {
        count = bits.available() / 8;
    } else if (d1 < 250) {
        count = d1;
    } else {
        // A two-codeword length; the one-pass reading reads its second codeword unchecked, so a
        // length cut off by the end of the data raises the bit source's error there.
        if (state.full && bits.available() < 8) return false;
        count = 250 * (d1 - 249) + derandomize255(bits.readBits(8), codewordPosition++);
    }
    if (count < 0) return false;

    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    for (uint8_t& b : bytes) {
        if (bits.available() < 8) return false;
        b = static_cast<uint8_t>(derandomize255(bits.readBits(8), codewordPosition++));
    }
    state.out.bytes(bytes);
    state.byteSegments.add(std::move(bytes));
    return true;
}

} // namespace barcode::datamatrix
