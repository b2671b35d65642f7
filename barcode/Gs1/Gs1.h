#pragma once
// GS1 content: an element string (application identifier digits, then the value, a GS 0x1D after
// a field whose length is not predefined when another field follows) split into its fields,
// checked, and written in the human-readable form "(01)09506000134352(17)201225(10)ABC123".

#include <string>
#include <string_view>
#include <vector>

namespace barcode {

struct TGs1Element {
    std::string ai;
    std::string value;
    bool operator==(const TGs1Element&) const = default;
};

struct TGs1Content {
    // Every field, in order; empty when the string cannot be split into fields.
    std::vector<TGs1Element> elements;
    // What is wrong, naming the AI ("(01) check digit is 3, not 2"); several faults joined by "; ".
    // Empty when the content is sound.
    std::string error;

    // "(01)09506000134352(10)ABC123"; empty when there are no fields.
    std::string humanReadable() const;
};

constexpr char GS1_SEPARATOR = '\x1D';

// Splits and checks an element string (without a symbology identifier or a leading FNC1).
// A string that cannot be split (unknown AI, a value cut short or too long, a stray GS) gives no
// fields and an error; a field that is split but wrong (check digit, date, character, length of a
// fixed-length value) keeps every field and sets the error.
TGs1Content parseGs1(std::string_view elementString);

// Whether a field of this AI ends by its length alone, so that no GS follows it: the AIs whose
// first two digits are 00-04, 11-20, 31-36 or 41.
bool gs1PredefinedLength(std::string_view ai);

// The GS1 mod-10 check digit of the digits before it: weights 3, 1, 3, ... from the right.
// -1 when `digits` holds a character that is not a digit.
int gs1CheckDigit(std::string_view digits);

} // namespace barcode
