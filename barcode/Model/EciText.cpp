/*
 * Turns a symbol's content into text. Bytes gather in a pending run, and flush converts that run
 * when text, an ECI designator or the end of the content closes it, so a run is read in a single
 * character set and the output keeps the order of the input. An ECI in force wins over the plain
 * character set, which wins over judging by the bytes. Call finish last, since it moves the text
 * out.
 */
#include "barcode/Model/EciText.h"

#include <algorithm>

#include "barcode/Common/Exceptions.h"
#include "barcode/Common/Unicode.h"
#include "barcode/Model/StringUtils.h"

namespace barcode {

namespace {

constexpr const char* LATIN1 = "ISO-8859-1";

// Every byte is a character of its own value: lossless whatever the bytes mean.
std::string latin1Text(std::span<const uint8_t> bytes) {
    std::string text;
    // Values from 0x80 up take two bytes in UTF-8, so twice the length is the most needed.
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) appendCodePoint(text, byte);
    return text;
}

} // namespace

bool isUnambiguousShiftJis(std::span<const uint8_t> bytes) {
    // Set by a lead byte of 0x81 to 0x9F. The pair 0x82 0xA0 sets it; 0xE0 0x40 passes the range
    // checks but does not, so alone it gives false, as do plain ASCII and empty input.
    bool lowLead = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\r' || b == '\n') continue;
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
        if (!lead || i + 1 >= bytes.size()) return false;
        // Steps over the trail byte, so that the loop does not take it for a lead.
        const uint8_t trail = bytes[++i];
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
        lowLead = lowLead || b <= 0x9F;
    }
    return lowLead;
}

std::string eciCharacterSet(int value) {
    switch (value) {
    case 0:
    case 2: return "CP437";
    case 1:
    case 3: return LATIN1;
    case 20: return "SHIFT_JIS";
    case 21: return "WINDOWS-1250";
    case 22: return "WINDOWS-1251";
    case 23: return "WINDOWS-1252";
    case 24: return "WINDOWS-1256";
    case 25: return "UTF-16BE";
    case 26: return "UTF-8";
    case 27:
    case 170: return "US-ASCII";
    case 28: return "BIG5";
    case 29: return "GB2312";
    case 30: return "EUC-KR";
    case 31: return "GBK";
    case 32: return "GB18030";
    case 33: return "UTF-16LE";
    case 34: return "UTF-32BE";
    case 35: return "UTF-32LE";
    case 899: return LATIN1; // binary data
    default: break;
    }
    // ISO-8859-2 to -16 as 4 to 18; there is no ISO-8859-12 (14).
    if (value >= 4 && value <= 18 && value != 14) return "ISO-8859-" + std::to_string(value - 2);
    // Reached by 14 and 19, for example. setEci takes the empty name as the sign to record the
    // value as unknown.
    return {};
}

TEciText::TEciText(std::string plainCharacterSet, bool utf8WhenValid, bool shiftJisWhenUnambiguous)
    : FPlainCharacterSet(std::move(plainCharacterSet)), FUtf8WhenValid(utf8WhenValid),
      FShiftJisWhenUnambiguous(shiftJisWhenUnambiguous) {}

void TEciText::putText(std::string_view text) {
    // Pending bytes came before this text, so they must be converted first.
    flush();
    FText += text;
}

void TEciText::setEci(int value) {
    // Bytes gathered so far belong to the previous character set and have to be converted before
    // it changes.
    flush();
    FEciSeen = true;
    FCharacterSet = eciCharacterSet(value);
    if (FCharacterSet.empty() && std::find(FUnknownEcis.begin(), FUnknownEcis.end(), value) == FUnknownEcis.end())
        FUnknownEcis.push_back(value);
}

std::string TEciText::finish() {
    flush();
    return std::move(FText);
}

void TEciText::flush() {
    if (FPending.empty()) return;
    std::string characterSet;
    if (FEciSeen) {
        // May be empty after an unknown ECI; the run then falls to one character a byte, and the
        // plain character set is not consulted.
        characterSet = FCharacterSet;
    } else if (!FPlainCharacterSet.empty()) {
        characterSet = FPlainCharacterSet;
    } else {
        const std::string_view run(reinterpret_cast<const char*>(FPending.data()), FPending.size());
        if (FUtf8WhenValid && isValidUtf8(run))
            characterSet = "UTF-8";
        else if (FShiftJisWhenUnambiguous && isUnambiguousShiftJis(FPending))
            characterSet = "SHIFT_JIS";
        else
            characterSet = LATIN1;
    }
    if (characterSet.empty() || characterSet == LATIN1) {
        FText += latin1Text(FPending);
    } else {
        // If the conversion throws, nothing has been appended yet, so the fallback does not double
        // any text.
        try {
            FText += TStringUtils::convert(FPending, characterSet);
        } catch (const EBarcodeError&) {
            // A character-set name the conversion does not know (one the caller gave): the bytes
            // are kept one character a byte.
            FText += latin1Text(FPending);
        }
    }
    FPending.clear();
}

} // namespace barcode
