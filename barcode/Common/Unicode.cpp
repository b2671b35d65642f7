/*
 * Encodes single code points as UTF-8 and checks whole byte strings for well-formedness; the two
 * functions share no state, and each sequence the encoder appends passes the checker.
 */
#include "barcode/Common/Unicode.h"

namespace barcode {

void appendCodePoint(std::string& text, uint32_t cp) {
    // Replacing first caps the last branch at 0x10FFFF, so its lead byte never exceeds 0xF4.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        text += static_cast<char>(cp);
    } else if (cp < 0x800) {
        text += static_cast<char>(0xC0 | (cp >> 6));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC gives E2 82 AC: its top 4 bits, then two groups of 6.
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (cp >> 18));
        text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The continuation count and the range of the second byte, which rules out overlong forms,
        // surrogates and values past U+10FFFF.
        size_t more = 0;
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 could only begin overlong forms, so they are rejected below along with stray
        // continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            // ED 9F BF is U+D7FF, the last value before the surrogates.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut short by the end fails here, which keeps the reads of bytes[i + k] in
        // range.
        if (bytes.size() - i <= more) return false;
        for (size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += more + 1;
    }
    // Empty input also counts as valid.
    return true;
}

} // namespace barcode
