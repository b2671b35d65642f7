#pragma once
// The data of a composite component (CC-A, CC-B or CC-C) turned into its GS1 element string, and
// the text of a whole composite symbol: the linear component's element string, then the
// component's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barcode::composite {

enum class TComponentKind { CcA, CcB, CcC };

// The element string that the binary data of a composite component holds: the encodation method
// ("0" general-purpose data; "10" a date of AI 11 or 17 and the lot number of AI 10; "11" the
// compacted AI 90, perhaps followed by AI 21 or 8004), its fields, then the general-purpose data,
// a GS after each variable-length field another one follows. nullopt when malformed or empty.
std::optional<std::string> decodeComponentBits(const std::vector<bool>& bits);

// The bits that the data codewords of a component hold (the check codewords taken off): CC-A packs
// them in base 928, 69 bits in every 7 codewords, fewer in the last ones; CC-B and CC-C start with
// the codeword 920 and hold bytes (byte compaction, 901 or 924; a CC-C's length descriptor first
// and 900s padding after). nullopt when the codewords are not of that shape.
std::optional<std::vector<bool>> componentBits(TComponentKind kind, const std::vector<int>& dataCodewords);

// The element string of a component from its corrected data codewords.
std::optional<std::string> decodeComponent(TComponentKind kind, const std::vector<int>& dataCodewords);

// The element string of a whole composite symbol: the linear component's (`linear`), a GS when it
// ends in a field of variable length, then the component's. Empty when `linear` is not GS1 data.
std::string joinComposite(std::string_view linear, std::string_view component);

// The element string of an EAN-13 (13 digits), EAN-8 (8), UPC-A (12) or UPC-E (`upcE`: 8, number
// system and check digit included, expanded to UPC-A) linear component: AI 01 with the GTIN-14.
// Empty for other texts.
std::string gtinOfEanUpc(std::string_view digits, bool upcE);

} // namespace barcode::composite
