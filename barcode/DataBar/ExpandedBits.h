#pragma once
// The binary data of a GS1 DataBar Expanded (or Expanded Stacked) symbol turned into its GS1
// element string.

#include <optional>
#include <string>
#include <vector>

namespace barcode::databar {

// The longest binary data a symbol holds: 21 data characters of 12 bits.
inline constexpr int kMaxExpandedBits = 21 * 12;

// `bits` is the whole binary string of the symbol's data characters in symbol order, 12 bits a
// character, most significant bit first: the linkage flag first (its value is not used: the
// composite component above is not read), then the encodation method bits, their compressed
// fields and the general-purpose data up to the last character's padding.
//
// The result is the element string: AI digits followed by their values, with a GS (0x1D) after a
// variable-length value where the symbol marks the end of one and another field follows (never at
// the start or the end). Compressed methods give their fixed fields first: 01 with its computed
// check digit, then 3103, 3202/3203, 310x/320x with 11/13/15/17, 392x or 393x.
//
// nullopt when the string is malformed: too short for its method, a field value out of range, a
// character value the encodation has no meaning for, a fixed-length method followed by a whole
// unused data character, longer than kMaxExpandedBits, or nothing at all to report. Reads never go
// past the end; the work and the text are linear in the input's length.
std::optional<std::string> decodeExpandedBits(const std::vector<bool>& bits);

// The general-purpose data of `bits` from `from` to the end, as composite components carry it
// too, read from the numeric mode on (or from the alphanumeric one): digits, letters and the
// ISO/IEC 646 characters, with a GS for every FNC1, one at the end kept. nullopt when malformed.
std::optional<std::string> decodeGeneralData(const std::vector<bool>& bits, size_t from, bool alphanumeric);

} // namespace barcode::databar
