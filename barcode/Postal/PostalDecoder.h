#pragma once
// The tables of the bar-height postal codes: a row of bars, each full, ascender (reaching up from
// the tracker band), descender (reaching down from it) or tracker (the band alone), read as USPS
// Intelligent Mail, POSTNET, PLANET, Royal Mail 4-state, KIX, Australia Post or Japan Post. The
// two-height codes (POSTNET, PLANET) use full bars and short ones standing on the baseline, that
// is descenders. Every read is checked as far as its code allows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "barcode/Model/BarcodeFormat.h"

namespace barcode::postal {

// Australia Post's bar values are these numbers.
enum class TBar : uint8_t { Full = 0, Ascender = 1, Descender = 2, Tracker = 3 };

struct TPostalRead {
    TBarcodeFormat format = TBarcodeFormat::NONE;
    std::string text;
};

// The bars as one code reads them (bar count and start and stop bars tell which); empty when no
// table fits with all its checks, or when two codes would (never met with the counts used).
std::optional<TPostalRead> decodeBars(std::span<const TBar> bars);

// One code each; empty when the bars do not fit it.
std::optional<std::string> decodePostnet(std::span<const TBar> bars);
std::optional<std::string> decodePlanet(std::span<const TBar> bars);
std::optional<std::string> decodeRm4scc(std::span<const TBar> bars);
// KIX has no check: only a row that starts with a Dutch postcode (four digits, the first not 0,
// and two letters) is taken.
std::optional<std::string> decodeKix(std::span<const TBar> bars);
// Format control code, delivery point identifier and customer information; up to one wrong
// symbol is corrected by the Reed-Solomon parity.
std::optional<std::string> decodeAustraliaPost(std::span<const TBar> bars);
std::optional<std::string> decodeJapanPost(std::span<const TBar> bars);
// The 20-digit tracking code followed by the routing code (0, 5, 9 or 11 digits).
std::optional<std::string> decodeUspsImb(std::span<const TBar> bars);

// The row seen from the other side: reversed, ascenders and descenders swapped.
void turnAround(std::span<TBar> bars);

} // namespace barcode::postal
