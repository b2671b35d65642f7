/*
 * Turns the results for a picture into text for the raw, line, CSV and JSON outputs, and its error
 * into a line of its own. formatResult is the centre: JSON goes through symbolJson and comes out
 * as one object per picture, while the other kinds append one record per symbol. utf8Length
 * underlies both ways of cleaning text: validUtf8 replaces bad bytes for JSON, and escapeText
 * writes them as visible escapes for lines, CSV and errors. Raw output bypasses both. The
 * functions share no state and return strings, leaving the writing to the caller.
 */
#include "cli/Output.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>

namespace batch {

namespace {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the byte there does not start one.
// Overlong forms, surrogates and code points past U+10FFFF are not valid.
size_t utf8Length(std::string_view text, size_t i) {
    // char may be signed, so bytes are compared as unsigned; otherwise those from 0x80 up could
    // count as negative.
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    // 0xC0 and 0xC1 are left out because they could start nothing but overlong forms of ASCII
    // characters.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    // The leads whose second byte is narrower: no overlong forms, surrogates or code points past U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF4) high = 0x8F;
    // Must come before the reads below, which would otherwise run past the end of a text cut off
    // in the middle of a character.
    if (i + length > text.size()) return 0;
    // The narrowed range does its work here: ED A0 80 would be the surrogate U+D800, and A0 lies
    // above the 0x9F allowed after ED.
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return length;
}

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    out += "\\x";
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 0xF];
}

// JSON holds only valid UTF-8: a byte outside it becomes U+FFFD (the raw bytes are in "bytes").
std::string validUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Skips a single byte, so that a valid character right after a broken start survives:
            // E2 41 gives U+FFFD followed by 'A'.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

nlohmann::json symbolJson(const PageSymbol& entry) {
    // Strings taken from the symbol go through validUtf8, because dump throws by default on text
    // that is not valid UTF-8. Fields that do not apply are left out of the object rather than
    // written as null.
    const barcode::Symbol& symbol = entry.symbol;
    nlohmann::json points = nlohmann::json::array();
    for (const barcode::Point& p : symbol.points) points.push_back({p.x, p.y});
    nlohmann::json json = {{"format", barcode::formatName(symbol.format)},
                           {"text", validUtf8(symbol.text)},
                           {"points", points},
                           {"orientation", symbol.orientation},
                           {"page", entry.page}};
    if (!symbol.bytes.empty()) json["bytes"] = base64(symbol.bytes);
    if (!symbol.ecLevel.empty()) json["ec_level"] = validUtf8(symbol.ecLevel);
    if (!symbol.symbologyIdentifier.empty()) json["symbology_identifier"] = validUtf8(symbol.symbologyIdentifier);
    if (!symbol.addon.empty()) json["addon"] = validUtf8(symbol.addon);
    // Index 0 is a real position, so a negative value marks a symbol that is not part of a
    // sequence. The count and the id are added just when they are known.
    if (symbol.structuredAppendIndex >= 0) {
        nlohmann::json position = {{"index", symbol.structuredAppendIndex}};
        if (symbol.structuredAppendCount > 0) position["count"] = symbol.structuredAppendCount;
        if (!symbol.structuredAppendId.empty()) position["id"] = validUtf8(symbol.structuredAppendId);
        json["structured_append"] = position;
    }
    if (symbol.layers > 0) json["layers"] = symbol.layers;
    if (symbol.compact) json["compact"] = true;
    if (symbol.rune) json["rune"] = true;
    if (symbol.mode > 0) json["mode"] = symbol.mode;
    if (symbol.readerInit) json["reader_init"] = true;
    if (symbol.compositeUnread) json["composite_unread"] = true;
    if (!symbol.unknownEcis.empty()) json["unknown_ecis"] = symbol.unknownEcis;
    if (symbol.gs1) {
        nlohmann::json elements = nlohmann::json::array();
        for (const barcode::Gs1Element& element : symbol.gs1Elements)
            elements.push_back({{"ai", validUtf8(element.ai)}, {"value", validUtf8(element.value)}});
        nlohmann::json gs1 = {{"text", validUtf8(symbol.gs1Text)}, {"elements", elements}};
        if (!symbol.gs1Error.empty()) gs1["error"] = validUtf8(symbol.gs1Error);
        json["gs1"] = gs1;
    }
    return json;
}

std::string csvField(std::string_view text) {
    // Escaping comes first and turns line breaks into visible escapes, so a row stays on one line
    // and only commas and quotes call for quoting. The text a,"b becomes "a,""b".
    std::string escaped = escapeText(text);
    if (escaped.find_first_of(",\"") == std::string::npos) return escaped;
    std::string quoted = "\"";
    for (char c : escaped) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The structured-append position, the size and mode fields and the reader-initialisation flag,
// each empty when it does not apply.
std::string csvDetails(const barcode::Symbol& symbol) {
    const auto number = [](int value, bool shown) { return shown ? std::to_string(value) : std::string(); };
    const bool appended = symbol.structuredAppendIndex >= 0;
    // Yields eight fields whatever the symbol holds, in the order of the last eight names in
    // csvHeader; an empty field still gets its comma, or the columns after it would shift.
    return number(symbol.structuredAppendIndex, appended) + "," +
           number(symbol.structuredAppendCount, appended && symbol.structuredAppendCount > 0) + "," +
           csvField(symbol.structuredAppendId) + "," + number(symbol.layers, symbol.layers > 0) + "," +
           (symbol.compact ? "true" : "") + "," + (symbol.rune ? "true" : "") + "," +
           number(symbol.mode, symbol.mode > 0) + "," + (symbol.readerInit ? "true" : "");
}

std::string pictureName(const PictureResult& result, int page) {
    std::string name = escapeText(result.path);
    if (result.pageCount > 1) name += " (page " + std::to_string(page) + ")";
    return name;
}

} // namespace

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Each step takes one whole character or one bad byte. Backslashes are doubled so that a
        // text holding a backslash and an n comes out differently from one holding a newline.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = utf8Length(text, i);
        if (length == 0) {
            appendHex(out, c);
            ++i;
            continue;
        }
        if (length > 1) {
            // C1 control characters (U+0080..U+009F) move the cursor on some terminals too.
            const unsigned char second = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xC2 && second < 0xA0) {
                out += "\\u00";
                out += "0123456789ABCDEF"[second >> 4];
                out += "0123456789ABCDEF"[second & 0xF];
            } else {
                out.append(text.substr(i, length));
            }
            i += length;
            continue;
        }
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Only ASCII gets this far, as utf8Length returns 1 for nothing else; 0x7F is the
            // delete character.
            if (c < 0x20 || c == 0x7F)
                appendHex(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Packs up to three bytes into 24 bits, with zeros for those missing at the end, then cuts
        // them into four groups of six. The single byte 0x4D gives the indexes 19 and 16 and two
        // padding signs: TQ==.
        const uint32_t word = (uint32_t{bytes[i]} << 16) | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                              (left > 2 ? uint32_t{bytes[i + 2]} : 0);
        out += ALPHABET[(word >> 18) & 63];
        out += ALPHABET[(word >> 12) & 63];
        out += left > 1 ? ALPHABET[(word >> 6) & 63] : '=';
        out += left > 2 ? ALPHABET[word & 63] : '=';
    }
    return out;
}

// These 17 names must match, in number and order, the nine fields written by the CSV branch of
// formatResult and the eight from csvDetails.
std::string csvHeader() {
    return "path,page,format,text,ec_level,symbology_identifier,addon,orientation,gs1"
           ",structured_append_index,structured_append_count,structured_append_id,layers,compact,rune,mode"
           ",reader_init\n";
}

namespace {

// The text a line shows: GS1 content in its human-readable form when asked for, with what is
// wrong with it; the text itself otherwise, or when the content could not be split into fields.
std::string lineText(const barcode::Symbol& symbol, bool gs1Text) {
    // The GS1 form needs both the request and a symbol flagged as GS1; in any other case the plain
    // text is shown.
    if (!gs1Text || !symbol.gs1) return escapeText(symbol.text);
    std::string line = escapeText(symbol.gs1Text.empty() ? symbol.text : symbol.gs1Text);
    if (!symbol.gs1Error.empty()) line += " (GS1 error: " + escapeText(symbol.gs1Error) + ")";
    return line;
}

} // namespace

std::string formatResult(const PictureResult& result, OutputKind kind, bool gs1Text) {
    std::string out;
    if (kind == OutputKind::Json) {
        nlohmann::json line = {{"path", validUtf8(result.path)}};
        // A failed picture still gets its JSON line, with 'error' in place of 'symbols', so each
        // picture has exactly one line.
        if (result.error) {
            line["error"] = validUtf8(*result.error);
        } else {
            line["symbols"] = nlohmann::json::array();
            for (const PageSymbol& entry : result.symbols) line["symbols"].push_back(symbolJson(entry));
        }
        // Every non-ASCII character as an escape: a line separator or C1 control in a text (U+0085,
        // U+2028) must not split the line for readers that split on them.
        return line.dump(-1, ' ', true) + "\n";
    }
    // The other kinds write nothing for a failed picture; errorLine supplies the message.
    if (result.error) return out;
    for (const PageSymbol& entry : result.symbols) {
        const barcode::Symbol& symbol = entry.symbol;
        const std::string_view format = barcode::formatName(symbol.format);
        switch (kind) {
        // Deliberately unescaped: the decoded bytes go out unchanged, so a text holding newlines
        // covers several lines.
        case OutputKind::Raw: out += symbol.text + "\n"; break;
        case OutputKind::Lines:
            out +=
                pictureName(result, entry.page) + ": " + std::string(format) + ": " + lineText(symbol, gs1Text) + "\n";
            break;
        case OutputKind::Csv:
            out += csvField(result.path) + "," + std::to_string(entry.page) + "," + std::string(format) + "," +
                   csvField(symbol.text) + "," + csvField(symbol.ecLevel) + "," + csvField(symbol.symbologyIdentifier) +
                   "," + csvField(symbol.addon) + "," + std::to_string(symbol.orientation) + "," +
                   csvField(symbol.gs1Text) + "," + csvDetails(symbol) + "\n";
            break;
        // Already returned above; listed so that the switch names every output kind.
        case OutputKind::Json: break;
        }
    }
    return out;
}

std::string errorLine(const PictureResult& result) {
    // Empty for a picture that was read, so the result can be written without a test. Path and
    // reason are escaped, which keeps the message on one line even when a file name holds a
    // newline.
    if (!result.error) return {};
    return "readbarcodes: " + escapeText(result.path) + ": " + escapeText(*result.error) + "\n";
}

} // namespace batch
