#include "barcode/Datamatrix/Internal/DecodedBitStreamParser.h"

#include <array>
#include <memory>
#include <vector>

#include "barcode/Common/Unicode.h"
#include "barcode/Common/Exceptions.h"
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

// The C40 and Text schemes share their frame and differ only in their character sets.
bool readC40OrTextRun(TBitSource& bits, std::string& result, bool text) {
    const std::array<char, 40>& basicSet = text ? TEXT_BASIC_SET : C40_BASIC_SET;
    const std::array<char, 27>& shift2Set = text ? TEXT_SHIFT2_SET : C40_SHIFT2_SET;
    int shift = 0;
    bool upperShift = false;
    auto emit = [&](int code) {
        if (upperShift) {
            code += 128;
            upperShift = false;
        }
        appendChar(result, code);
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
                    appendChar(result, FNC1);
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

std::optional<TDecoderResult> TDecodedBitStreamParser::decode(std::span<const uint8_t> bytes) {
    TBitSource bits(bytes);
    std::string result;
    std::string resultTrailer;
    auto byteSegments = std::make_shared<TByteSegments>();
    TState state{bits, result, resultTrailer, *byteSegments};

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
    if (!resultTrailer.empty()) result += resultTrailer;
    std::vector<uint8_t> rawBytes(bytes.begin(), bytes.end());
    TDecoderResult decoded(std::move(rawBytes), std::move(result), byteSegments->count() > 0 ? byteSegments : nullptr,
                           std::string());
    // FNC1 as the first codeword marks GS1 content.
    constexpr uint8_t FNC1_CODEWORD = 232;
    decoded.Gs1 = !bytes.empty() && bytes[0] == FNC1_CODEWORD;
    return decoded;
}

bool TDecodedBitStreamParser::readAsciiRun(TState& state, TEncodation& mode) {
    TBitSource& bits = state.bits;
    std::string& result = state.result;
    bool upperShift = false;
    mode = TEncodation::encAscii;
    while (bits.available() > 0) {
        const int oneByte = bits.readBits(8);
        if (oneByte == 0) return false;
        if (oneByte <= 128) {
            // ASCII data is stored as its code plus one.
            appendChar(result, oneByte - 1 + (upperShift ? 128 : 0));
            return true;
        }
        if (oneByte == PAD) {
            mode = TEncodation::encEnd;
            return true;
        }
        if (oneByte <= 229) {
            // Two digits 00..99 stored as their value plus 130.
            const int value = oneByte - 130;
            if (value < 10) result += '0';
            result += std::to_string(value);
            continue;
        }
        switch (oneByte) {
        case 230: mode = TEncodation::encC40; return true;
        case 231: mode = TEncodation::encBase256; return true;
        case 232: // FNC1
            appendChar(result, FNC1);
            break;
        case 233: // structured append
        case 234: // reader programming
        case 241: // ECI
            break;
        case 235: upperShift = true; break;
        case 236:
        case 237: {
            // Macro 05 / 06: header now, RS EOT trailer at the very end.
            for (const char c : std::string("[)>")) appendChar(result, c);
            appendChar(result, 30);
            appendChar(result, '0');
            appendChar(result, oneByte == 236 ? '5' : '6');
            appendChar(result, FNC1);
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

bool TDecodedBitStreamParser::readC40Run(TState& state) { return readC40OrTextRun(state.bits, state.result, false); }

bool TDecodedBitStreamParser::readTextRun(TState& state) { return readC40OrTextRun(state.bits, state.result, true); }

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
                appendChar(state.result, 13);
            } else if (v == 1) {
                appendChar(state.result, '*');
            } else if (v == 2) {
                appendChar(state.result, '>');
            } else if (v == 3) {
                appendChar(state.result, ' ');
            } else if (v >= 4 && v < 14) {
                appendChar(state.result, v + 44);
            } else if (v >= 14 && v < 40) {
                appendChar(state.result, v + 51);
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
            appendChar(state.result, edifactValue);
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
        // A two-codeword length; its second codeword is read unchecked, so a length cut off by
        // the end of the data raises the bit source's error.
        count = 250 * (d1 - 249) + derandomize255(bits.readBits(8), codewordPosition++);
    }
    if (count < 0) return false;

    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    for (uint8_t& b : bytes) {
        if (bits.available() < 8) return false;
        b = static_cast<uint8_t>(derandomize255(bits.readBits(8), codewordPosition++));
    }
    std::string text;
    try {
        text = TStringUtils::convert(bytes, "ISO-8859-1");
    } catch (const EEncodingError& e) {
        throw EBarcodeError(std::string("Platform does not support required encoding: ") + e.what());
    }
    state.byteSegments.add(std::move(bytes));
    state.result += text;
    return true;
}

} // namespace barcode::datamatrix
