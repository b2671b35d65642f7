/*
 * Maps the first three digits of a product number to a country code by a linear search through a
 * table of prefix ranges. The lookup turns the digits into a number and walks the table, which is
 * built once and shared by all callers. An empty text is the answer for a malformed or unlisted
 * prefix.
 */
#include "barcode/OneD/EANManufacturerOrgSupport.h"

#include <vector>

namespace barcode {

namespace {

// The code points at a string literal, so the pointer stays valid for the whole run and entries
// can be copied freely.
struct TCountryRange {
    int start;
    int end; // inclusive; equal to start for a single prefix
    const char* code;
};

// Prefix ranges in ascending order without overlaps; built at the first lookup.
const std::vector<TCountryRange>& countryTable() {
    // A local static is initialised once, even when several threads make the first lookup
    // together, and is only read afterwards.
    static const std::vector<TCountryRange> table = [] {
        std::vector<TCountryRange> ranges;
        // Equals the number of entries added below, so the vector does not reallocate while it
        // fills.
        ranges.reserve(106);
        const auto addRange = [&ranges](int start, int end, const char* code) { ranges.push_back({start, end, code}); };
        const auto add = [&addRange](int prefix, const char* code) { addRange(prefix, prefix, code); };
        // Prefixes are plain decimal numbers: 0 to 19 covers the texts "000" to "019". Writing
        // them with leading zeros would make them octal literals.
        addRange(0, 19, "US/CA");
        addRange(30, 39, "US");
        addRange(60, 139, "US/CA");
        addRange(300, 379, "FR");
        add(380, "BG");
        add(383, "SI");
        add(385, "HR");
        add(387, "BA");
        addRange(400, 440, "DE");
        addRange(450, 459, "JP");
        addRange(460, 469, "RU");
        add(471, "TW");
        add(474, "EE");
        add(475, "LV");
        add(476, "AZ");
        add(477, "LT");
        add(478, "UZ");
        add(479, "LK");
        add(480, "PH");
        add(481, "BY");
        add(482, "UA");
        add(484, "MD");
        add(485, "AM");
        add(486, "GE");
        add(487, "KZ");
        add(489, "HK");
        addRange(490, 499, "JP");
        addRange(500, 509, "GB");
        add(520, "GR");
        add(528, "LB");
        add(529, "CY");
        add(531, "MK");
        add(535, "MT");
        add(539, "IE");
        addRange(540, 549, "BE/LU");
        add(560, "PT");
        add(569, "IS");
        addRange(570, 579, "DK");
        add(590, "PL");
        add(594, "RO");
        add(599, "HU");
        addRange(600, 601, "ZA");
        add(603, "GH");
        add(608, "BH");
        add(609, "MU");
        add(611, "MA");
        add(613, "DZ");
        add(616, "KE");
        add(618, "CI");
        add(619, "TN");
        add(621, "SY");
        add(622, "EG");
        add(624, "LY");
        add(625, "JO");
        add(626, "IR");
        add(627, "KW");
        add(628, "SA");
        add(629, "AE");
        addRange(640, 649, "FI");
        addRange(690, 695, "CN");
        addRange(700, 709, "NO");
        add(729, "IL");
        addRange(730, 739, "SE");
        add(740, "GT");
        add(741, "SV");
        add(742, "HN");
        add(743, "NI");
        add(744, "CR");
        add(745, "PA");
        add(746, "DO");
        add(750, "MX");
        addRange(754, 755, "CA");
        add(759, "VE");
        addRange(760, 769, "CH");
        add(770, "CO");
        add(773, "UY");
        add(775, "PE");
        add(777, "BO");
        add(779, "AR");
        add(780, "CL");
        add(784, "PY");
        add(785, "PE");
        add(786, "EC");
        addRange(789, 790, "BR");
        addRange(800, 839, "IT");
        addRange(840, 849, "ES");
        add(850, "CU");
        add(858, "SK");
        add(859, "CZ");
        add(860, "YU");
        add(865, "MN");
        add(867, "KP");
        addRange(868, 869, "TR");
        addRange(870, 879, "NL");
        add(880, "KR");
        add(885, "TH");
        add(888, "SG");
        add(890, "IN");
        add(893, "VN");
        add(896, "PK");
        add(899, "ID");
        addRange(900, 919, "AT");
        addRange(930, 939, "AU");
        addRange(940, 949, "AZ");
        add(955, "MY");
        add(958, "MO");
        return ranges;
    }();
    return table;
}

} // namespace

std::string TEANManufacturerOrgSupport::lookupCountryIdentifier(std::string_view productCode) const {
    if (productCode.size() < 3) return {};
    int prefix = 0;
    for (size_t i = 0; i < 3; ++i) {
        const char c = productCode[i];
        if (c < '0' || c > '9') return {};
        // "471" builds up as 4, 47, 471, while "012" becomes 12 and falls into the first range.
        prefix = prefix * 10 + (c - '0');
    }
    for (const TCountryRange& range : countryTable()) {
        // This early exit depends on the ascending order of the table; an entry added out of place
        // could be missed. For 381 the search passes 380, meets 383 and stops with no match.
        if (range.start > prefix) break;
        if (prefix <= range.end) return range.code;
    }
    return {};
}

} // namespace barcode
