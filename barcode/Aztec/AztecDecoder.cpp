#include "barcode/Aztec/AztecDecoder.h"

#include <array>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Model/EciText.h"

namespace barcode::aztec {

namespace {

constexpr int kMaxCompactLayers = 4;
constexpr int kMaxFullLayers = 32;

// Bits per codeword grow with the symbol so that the codeword count stays within its field.
int codewordBits(int layers) {
    if (layers <= 2) return 6;
    if (layers <= 8) return 8;
    if (layers <= 22) return 10;
    return 12;
}

const TGenericGF& fieldOf(int bits) {
    switch (bits) {
    case 6: return TGenericGF::gF64();
    case 8: return TGenericGF::gF256DataMatrix(); // x^8 + x^5 + x^3 + x^2 + 1, roots from a^1
    case 10: return TGenericGF::gF1024();
    default: return TGenericGF::gF4096();
    }
}

// Data modules of all layers: every layer is a ring two modules wide.
int spiralBits(bool compact, int layers) { return ((compact ? 88 : 112) + 16 * layers) * layers; }

// The modules of the layers in reading order, outermost layer first. Each layer is read as four
// strips of two-module pairs (outer module first), one strip a side turning round the core: down
// the left side, along the bottom, up the right side, back along the top. `base` coordinates
// leave out the reference grid lines of full-range symbols; `place` maps them into the symbol.
std::vector<uint8_t> readSpiral(const TAztecSymbol& symbol) {
    const int layers = symbol.layers;
    const int base = (symbol.compact ? 11 : 14) + 4 * layers;
    const int side = symbol.bits.width();
    std::vector<int> place(static_cast<size_t>(base));
    if (symbol.compact) {
        for (int i = 0; i < base; ++i) place[static_cast<size_t>(i)] = i;
    } else {
        // Grid lines run through the centre and every 16 modules out from it.
        const int baseCentre = base / 2;
        const int centre = side / 2;
        for (int i = 0; i < baseCentre; ++i) {
            const int offset = i + i / 15;
            place[static_cast<size_t>(baseCentre) - static_cast<size_t>(i) - 1] = centre - offset - 1;
            place[static_cast<size_t>(baseCentre) + static_cast<size_t>(i)] = centre + offset + 1;
        }
    }
    auto at = [&](int x, int y) -> uint8_t {
        return symbol.bits.getBit(place[static_cast<size_t>(x)], place[static_cast<size_t>(y)]) ? 1 : 0;
    };
    std::vector<uint8_t> bits(static_cast<size_t>(spiralBits(symbol.compact, layers)));
    size_t layerStart = 0;
    for (int i = 0; i < layers; ++i) {
        const int pairs = (layers - i) * 4 + (symbol.compact ? 9 : 12);
        const int low = i * 2;
        const int high = base - 1 - low;
        const size_t strip = static_cast<size_t>(pairs) * 2;
        for (int j = 0; j < pairs; ++j) {
            for (int k = 0; k < 2; ++k) {
                const size_t n = layerStart + static_cast<size_t>(j * 2 + k);
                bits[n] = at(low + k, low + j);
                bits[n + strip] = at(low + j, high - k);
                bits[n + 2 * strip] = at(high - k, high - j);
                bits[n + 3 * strip] = at(high - j, low + k);
            }
        }
        layerStart += 4 * strip;
    }
    return bits;
}

// ---------------------------------------------------------------------------------------------
// The character modes

enum class TMode { Upper, Lower, Mixed, Punct, Digit };

constexpr std::array<std::string_view, 31> kPunct = {"",  "\r", "\r\n", ". ", ", ", ": ", "!", "\"", "#", "$", "%",
                                                     "&", "'",  "(",    ")",  "*",  "+",  ",", "-",  ".", "/", ":",
                                                     ";", "<",  "=",    ">",  "?",  "[",  "]", "{",  "}"};

constexpr std::array<char, 28> kMixed = {0,  ' ', 1,  2,  3,  4,  5,   6,    7,   8,   9,   10,  11,  12,
                                         13, 27,  28, 29, 30, 31, '@', '\\', '^', '_', '`', '|', '~', 127};

class TBitReader {
public:
    explicit TBitReader(const std::vector<uint8_t>& bits) : FBits(bits) {}
    size_t remaining() const { return FBits.size() - FPosition; }
    int read(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) value = value << 1 | (FBits[FPosition++] & 1);
        return value;
    }
    size_t position() const { return FPosition; }

private:
    const std::vector<uint8_t>& FBits;
    size_t FPosition = 0;
};

// The structured-append header at the start of a message (after M/L U/L): an optional id between
// two spaces, then the position and the count as letters A.. .
class TAppendHeader {
public:
    bool active() const { return FState != TState::Done; }
    // False when the character cannot be part of the header.
    bool take(char c) {
        const bool letter = c >= 'A' && c <= 'Z';
        switch (FState) {
        case TState::Start:
            if (c == ' ') {
                FState = TState::Id;
                return true;
            }
            [[fallthrough]];
        case TState::Position:
            if (!letter) return false;
            FIndex = c - 'A';
            FState = TState::Count;
            return true;
        case TState::Id:
            if (c == ' ') {
                FState = TState::Position;
                return true;
            }
            if (FId.size() >= 64 || static_cast<unsigned char>(c) < 0x21) return false;
            FId.push_back(c);
            return true;
        case TState::Count:
            if (!letter || c - 'A' < FIndex) return false;
            FCount = c - 'A' + 1;
            FState = TState::Done;
            return true;
        case TState::Done: break;
        }
        return false;
    }
    void startInactive() { FState = TState::Done; }
    int index() const { return FIndex; }
    int count() const { return FCount; }
    const std::string& id() const { return FId; }

private:
    enum class TState { Start, Id, Position, Count, Done };
    TState FState = TState::Start;
    std::string FId;
    int FIndex = -1;
    int FCount = 0;
};

struct TParsed {
    std::string text;
    std::vector<int> unknownEcis;
    bool gs1 = false;
    bool appended = false;
    TAppendHeader header;
};

// Raises on malformed data (std::exception); the caller turns that into "no result". The
// characters of the modes and the bytes of binary shifts are bytes in the character set of the ECI
// in force, ISO-8859-1 before any.
std::optional<TParsed> parseBits(const std::vector<uint8_t>& bits) {
    TParsed parsed;
    TBitReader in(bits);
    TEciText out;
    // M/L U/L as the first two codes opens a structured-append header.
    if (bits.size() >= 10) {
        TBitReader peek(bits);
        parsed.appended = peek.read(5) == 29 && peek.read(5) == 29;
    }
    if (!parsed.appended) parsed.header.startInactive();

    bool ok = true;
    auto putChar = [&](char c) {
        if (parsed.header.active()) {
            ok = ok && parsed.header.take(c);
            return;
        }
        out.putByte(static_cast<uint8_t>(c));
    };
    auto putText = [&](std::string_view s) {
        for (char c : s) putChar(c);
    };

    TMode latch = TMode::Upper;
    // A plain value and a flag rather than an optional, whose use GCC's uninitialised-use analysis
    // loses track of in this loop at -O1.
    TMode shift = TMode::Upper;
    bool shifted = false;
    while (ok) {
        const TMode mode = shifted ? shift : latch;
        shifted = false;
        const int width = mode == TMode::Digit ? 4 : 5;
        if (in.remaining() < static_cast<size_t>(width)) break; // the padding of the last codeword
        const int code = in.read(width);
        if (mode == TMode::Digit) {
            if (code == 0)
                shift = TMode::Punct, shifted = true;
            else if (code == 1)
                putChar(' ');
            else if (code <= 11)
                putChar(static_cast<char>('0' + code - 2));
            else if (code == 12)
                putChar(',');
            else if (code == 13)
                putChar('.');
            else if (code == 14)
                latch = TMode::Upper;
            else
                shift = TMode::Upper, shifted = true;
            continue;
        }
        if (mode == TMode::Punct) {
            if (code == 31) {
                latch = TMode::Upper;
            } else if (code != 0) {
                putText(kPunct[static_cast<size_t>(code)]);
            } else {
                // FLG(n): n = 0 is FNC1, 1..6 the digits of an ECI designator, 7 is reserved.
                if (in.remaining() < 3) break;
                const int n = in.read(3);
                if (n == 7 || parsed.header.active()) return std::nullopt;
                if (n == 0) {
                    if (out.empty() && !parsed.gs1)
                        parsed.gs1 = true;
                    else
                        out.putText("\x1D"); // FNC1 within the data: the group separator
                } else {
                    if (in.remaining() < 4 * static_cast<size_t>(n)) break;
                    int value = 0;
                    for (int i = 0; i < n; ++i) {
                        const int digit = in.read(4);
                        if (digit < 2 || digit > 11) return std::nullopt;
                        value = value * 10 + digit - 2;
                    }
                    out.setEci(value);
                }
            }
            continue;
        }
        // Upper, lower and mixed share P/S (0), space (1) and B/S (31).
        if (code == 0) {
            shift = TMode::Punct, shifted = true;
            continue;
        }
        if (code == 1) {
            putChar(' ');
            continue;
        }
        if (code == 31) {
            if (in.remaining() < 5) break;
            int length = in.read(5);
            if (length == 0) {
                if (in.remaining() < 11) break;
                length = in.read(11) + 31;
            }
            if (in.remaining() < 8 * static_cast<size_t>(length)) break; // padding ones read as B/S
            if (parsed.header.active()) return std::nullopt;
            for (int i = 0; i < length; ++i) out.putByte(static_cast<uint8_t>(in.read(8)));
            continue;
        }
        if (code <= 27) {
            if (mode == TMode::Upper)
                putChar(static_cast<char>('A' + code - 2));
            else if (mode == TMode::Lower)
                putChar(static_cast<char>('a' + code - 2));
            else
                putChar(kMixed[static_cast<size_t>(code)]);
            continue;
        }
        switch (mode) {
        case TMode::Upper: latch = code == 28 ? TMode::Lower : code == 29 ? TMode::Mixed : TMode::Digit; break;
        case TMode::Lower:
            if (code == 28)
                shift = TMode::Upper, shifted = true;
            else
                latch = code == 29 ? TMode::Mixed : TMode::Digit;
            break;
        default: // mixed
            latch = code == 28 ? TMode::Lower : code == 29 ? TMode::Upper : TMode::Punct;
            break;
        }
    }
    if (!ok || parsed.header.active()) return std::nullopt;
    parsed.unknownEcis = out.unknownEcis();
    parsed.text = out.finish();
    return parsed;
}

std::vector<uint8_t> packBits(std::span<const uint8_t> bits) {
    std::vector<uint8_t> bytes((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] != 0) bytes[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    return bytes;
}

std::optional<TAztecContent> contentOf(const std::vector<uint8_t>& bits, std::vector<uint8_t> rawBytes,
                                       std::string ecLevel) {
    auto parsed = parseBits(bits);
    if (!parsed || parsed->text.empty()) return std::nullopt;
    TDecoderResult decoded(std::move(rawBytes), std::move(parsed->text), nullptr, std::move(ecLevel));
    decoded.Gs1 = parsed->gs1;
    decoded.UnknownEcis = std::move(parsed->unknownEcis);
    TSymbolDetails details;
    if (parsed->appended) {
        details.structuredAppendIndex = parsed->header.index();
        details.structuredAppendCount = parsed->header.count();
        details.structuredAppendId = parsed->header.id();
    }
    return TAztecContent{std::move(decoded), std::move(details)};
}

} // namespace

int symbolSide(bool compact, int layers) {
    if (layers < 1 || layers > (compact ? kMaxCompactLayers : kMaxFullLayers)) return 0;
    if (compact) return 11 + 4 * layers;
    const int base = 14 + 4 * layers;
    return base + 1 + 2 * ((base / 2 - 1) / 15);
}

TDataCount dataCountOf(bool compact, int layers, int countField) {
    const int topBit = compact ? 1 << 5 : 1 << 10;
    const bool mayProgram = compact ? layers == 1 : layers >= 1 && layers <= 22;
    if (mayProgram && (countField & topBit) != 0) return {(countField & (topBit - 1)) + 1, true};
    return {countField + 1, false};
}

std::optional<TAztecContent> decodeSymbol(const TAztecSymbol& symbol) {
    try {
        const int side = symbolSide(symbol.compact, symbol.layers);
        if (side == 0 || symbol.bits.width() != side || symbol.bits.height() != side) return std::nullopt;
        const int wordBits = codewordBits(symbol.layers);
        const std::vector<uint8_t> spiral = readSpiral(symbol);
        const int total = static_cast<int>(spiral.size()) / wordBits;
        const int check = total - symbol.dataCodewords;
        // Too few check codewords could not tell a symbol from noise.
        if (symbol.dataCodewords < 1 || check < 2) return std::nullopt;

        // The spiral's leftover bits (fewer than a codeword) come first.
        std::vector<int> words(static_cast<size_t>(total));
        size_t at = spiral.size() % static_cast<size_t>(wordBits);
        for (int& word : words)
            for (int b = 0; b < wordBits; ++b) word = word << 1 | spiral[at++];
        const std::vector<int> received = words;
        if (!TReedSolomonDecoder(fieldOf(wordBits)).decode(words, check)) return std::nullopt;
        int corrected = 0;
        for (size_t i = 0; i < words.size(); ++i) corrected += words[i] != received[i] ? 1 : 0;
        // One check codeword stays spare as a guard against a wrong correction.
        if (2 * corrected + 1 > check) return std::nullopt;

        // Unstuff: after wordBits - 1 equal bits the encoder added the opposite bit.
        const int ones = (1 << wordBits) - 1;
        std::vector<uint8_t> bits;
        std::vector<uint8_t> dataBits;
        bits.reserve(static_cast<size_t>(symbol.dataCodewords) * static_cast<size_t>(wordBits));
        dataBits.reserve(bits.capacity());
        for (int i = 0; i < symbol.dataCodewords; ++i) {
            const int word = words[static_cast<size_t>(i)];
            for (int b = wordBits - 1; b >= 0; --b) dataBits.push_back(static_cast<uint8_t>((word >> b) & 1));
            if (word == 0 || word == ones) return std::nullopt;
            const int keep = word == 1 || word == ones - 1 ? wordBits - 1 : wordBits;
            for (int b = wordBits - 1; b >= wordBits - keep; --b) bits.push_back(static_cast<uint8_t>((word >> b) & 1));
        }
        const int percent = (100 * check + total / 2) / total;
        auto content = contentOf(bits, packBits(dataBits), std::to_string(percent) + "%");
        if (!content) return std::nullopt;
        content->decoded.ErrorsCorrected = corrected;
        content->details.layers = symbol.layers;
        content->details.compact = symbol.compact;
        content->details.readerInit = symbol.readerInit;
        return content;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<TAztecContent> decodeBits(const std::vector<uint8_t>& bits) {
    try {
        return contentOf(bits, packBits(bits), "");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TAztecContent runeContent(int value) {
    const int rune = value & 0xFF;
    TDecoderResult decoded({static_cast<uint8_t>(rune)}, std::to_string(rune), nullptr, "");
    TSymbolDetails details;
    details.rune = true;
    details.compact = true;
    details.layers = 0;
    return TAztecContent{std::move(decoded), std::move(details)};
}

} // namespace barcode::aztec
