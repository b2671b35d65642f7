#pragma once
// The text of a symbol's content as the thorough scan reads it: characters that a code set gives
// directly, and bytes in the character set of the ECI designator in force, converted to UTF-8 a run
// at a time. Every ECI value that names a character set converts; the bytes after one that names
// none are kept one character a byte (ISO-8859-1) and the value is told.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace barcode {

// The character-set name (as TStringUtils::convert takes it) of an ECI value: CP437 (0, 2),
// ISO-8859-1 to -16 (1, 3 to 13, 15 to 18), Shift_JIS (20), Windows-1250, -1251, -1252, -1256
// (21 to 24), UTF-16BE (25), UTF-8 (26), US-ASCII (27, 170), Big5 (28), GB 2312 (29), EUC-KR (30),
// GBK (31), GB 18030 (32), UTF-16LE (33), UTF-32BE (34), UTF-32LE (35), and ISO-8859-1 for binary
// data (899), a character a byte. Empty for a value that names no character set.
std::string eciCharacterSet(int value);

// True for bytes that are Shift JIS text and nothing else a symbol's bytes commonly are: printable
// ASCII, tab, CR and LF, and double-byte characters, at least one of them with a lead byte of
// 0x81-0x9F (C1 controls in ISO-8859-1, so never Latin-1 text, and not well-formed UTF-8 either).
// Single-byte katakana are left out: as Latin-1 they are common letters and signs.
bool isUnambiguousShiftJis(std::span<const uint8_t> bytes);

class TEciText {
public:
    // How bytes before any ECI designator read: in `plainCharacterSet` when it is given (and known
    // to the conversion), otherwise ISO-8859-1, or UTF-8 for a run that is well-formed UTF-8 when
    // `utf8WhenValid`. With `shiftJisWhenUnambiguous` too, a run that can only be Shift JIS text
    // (see `isUnambiguousShiftJis`) reads as Shift JIS.
    explicit TEciText(std::string plainCharacterSet = {}, bool utf8WhenValid = false,
                      bool shiftJisWhenUnambiguous = false);

    void putByte(uint8_t byte) { FPending.push_back(byte); }
    void putBytes(std::span<const uint8_t> bytes) { FPending.insert(FPending.end(), bytes.begin(), bytes.end()); }
    // Characters that are already text (a code set's letters, kanji), after the pending bytes.
    void putText(std::string_view text);
    // An ECI designator: the bytes from here on are in the character set it names.
    void setEci(int value);

    // True while nothing has been put.
    bool empty() const { return FText.empty() && FPending.empty(); }
    // ECI values met that name no character set, in order, each once.
    const std::vector<int>& unknownEcis() const { return FUnknownEcis; }
    std::string finish();

private:
    void flush();

    std::string FText;
    std::vector<uint8_t> FPending;
    std::string FPlainCharacterSet;
    bool FUtf8WhenValid;
    bool FShiftJisWhenUnambiguous;
    bool FEciSeen = false;
    std::string FCharacterSet; // after an ECI designator; empty: one character a byte
    std::vector<int> FUnknownEcis;
};

} // namespace barcode
