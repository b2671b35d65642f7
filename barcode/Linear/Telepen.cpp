/*
 * Finds a Telepen symbol in a row's runs and returns its text without start, check and stop
 * characters. readTelepen looks for a bar with light before it; readFrom takes its narrow and wide
 * widths from the start character, classifies the following elements against them and gathers
 * modules into 16-bit patterns that characterOf looks up. The framing characters and the checksum
 * are tested once the closing light run is reached, and the shared width and quiet zone tests come
 * last.
 */
#include "barcode/Linear/Telepen.h"

#include <array>
#include <string>

namespace barcode::linear {

namespace {

// The modules of each ASCII character, first module in the high bit (set = dark).
constexpr std::array<uint16_t, 128> PATTERNS = {
    0xEEEE, 0xBBBA, 0xE3BA, 0xAEEE, 0xEBBA, 0xB8EE, 0x88EE, 0xABBA, 0xEE3A, 0xBAEE, 0xE2EE, 0xAE3A, 0xEAEE,
    0xA23A, 0x8A3A, 0xAAEE, 0xEEBA, 0xBB8E, 0xE38E, 0xAEBA, 0xEB8E, 0xB8BA, 0x88BA, 0xAB8E, 0xE88E, 0xBABA,
    0xE2BA, 0xA88E, 0xEABA, 0xA28E, 0x8A8E, 0xAABA, 0xEEE2, 0xBBAE, 0xE3AE, 0xAEE2, 0xEBAE, 0xB8E2, 0x88E2,
    0xABAE, 0xEE2E, 0xBAE2, 0xE2E2, 0xAE2E, 0xEAE2, 0xA22E, 0x8A2E, 0xAAE2, 0xEEAE, 0xBA22, 0xE222, 0xAEAE,
    0xEA22, 0xB8AE, 0x88AE, 0xAA22, 0xE8A2, 0xBAAE, 0xE2AE, 0xA8A2, 0xEAAE, 0xA2A2, 0x8AA2, 0xAAAE, 0xEEEA,
    0xBBB8, 0xE3B8, 0xAEEA, 0xEBB8, 0xB8EA, 0x88EA, 0xABB8, 0xEE38, 0xBAEA, 0xE2EA, 0xAE38, 0xEAEA, 0xA238,
    0x8A38, 0xAAEA, 0xEEB8, 0xBB8A, 0xE38A, 0xAEB8, 0xEB8A, 0xB8B8, 0x88B8, 0xAB8A, 0xE88A, 0xBAB8, 0xE2B8,
    0xA88A, 0xEAB8, 0xA28A, 0x8A8A, 0xAAB8, 0xEE88, 0xBBAA, 0xE3AA, 0xAE88, 0xEBAA, 0xB888, 0x8888, 0xABAA,
    0xEE2A, 0xBA88, 0xE288, 0xAE2A, 0xEA88, 0xA22A, 0x8A2A, 0xAA88, 0xEEAA, 0xBA28, 0xE228, 0xAEAA, 0xEA28,
    0xB8AA, 0x88AA, 0xAA28, 0xE8A8, 0xBAAA, 0xE2AA, 0xA8A8, 0xEAAA, 0xA2A8, 0x8AA8, 0xAAAA,
};
constexpr char START = '_', STOP = 'z';
constexpr double QUIET_MODULES = 5.0;
// Counts the start, check and stop characters too, so the text holds at most 77.
constexpr size_t MAX_CHARACTERS = 80;

// The index in the table is the character's code; a pattern that is not in it ends the attempt.
std::optional<char> characterOf(uint16_t pattern) {
    for (size_t c = 0; c < PATTERNS.size(); ++c)
        if (PATTERNS[c] == pattern) return static_cast<char>(c);
    return std::nullopt;
}

// The symbol whose start character begins at bar `first`, or nothing.
std::optional<TLinearRead> readFrom(const TRuns& runs, size_t first, std::vector<uint8_t>& wide) {
    const std::vector<int>& w = runs.widths;
    // The start character: ten narrow elements, a wide bar and a wide space.
    if (first + 12 >= w.size()) return std::nullopt;
    double nb = 0, ns = 0;
    // Bars and spaces are averaged apart, five of each, because ink spread moves their widths in
    // opposite directions.
    for (size_t k = 0; k < 10; ++k) (k % 2 == 0 ? nb : ns) += w[first + k] / 5.0;
    double wb = w[first + 10], ws = w[first + 11];
    if (!(wb > 2 * nb && ws > 2 * ns)) return std::nullopt;
    const double quiet = QUIET_MODULES * (nb + ns) / 2;
    wide.clear();
    std::string characters;
    uint32_t pattern = 0;
    int modules = 0;
    size_t last = 0;
    for (size_t at = first; at < w.size(); ++at) {
        const bool bar = (at - first) % 2 == 0;
        // A light run as wide as the quiet zone ends the symbol: the stop's last narrow space.
        const bool end = !bar && w[at] >= quiet;
        const bool isWide = !end && w[at] > (bar ? (nb + wb) / 2 : (ns + ws) / 2);
        const int width = isWide ? 3 : 1;
        // The closing light run gets no mark, which keeps wide in step with the elements from
        // first to last.
        if (!end) wide.push_back(isWide ? 1 : 0);
        // A wide bar appends 111 and a narrow one 1; spaces append as many zeros.
        pattern = (pattern << width) | (bar ? (1u << width) - 1 : 0);
        modules += width;
        // Characters fill exactly 16 modules, so an element that crosses the boundary means a
        // misread or no symbol.
        if (modules > 16) return std::nullopt;
        if (modules == 16) {
            const std::optional<char> c = characterOf(static_cast<uint16_t>(pattern));
            if (!c || (characters.empty() && *c != START)) return std::nullopt;
            characters.push_back(*c);
            pattern = 0;
            modules = 0;
            if (characters.size() > MAX_CHARACTERS) return std::nullopt;
        }
        // The closing run was counted as one narrow module, which completes the stop character
        // whose last space merges with the quiet zone. If the row runs out before such a run, last
        // stays 0 and the read is rejected.
        if (end) {
            last = at - 1;
            break;
        }
    }
    // Start, check and stop at least; the check makes the sum of the characters a multiple of 127.
    if (last == 0 || modules != 0 || characters.size() < 3 || characters.back() != STOP) return std::nullopt;
    int sum = 0;
    // Leaves out start and stop but includes the check. For the text "A" (65) the check is 62,
    // making 127.
    for (size_t i = 1; i + 1 < characters.size(); ++i) sum += static_cast<unsigned char>(characters[i]);
    if (sum % 127 != 0) return std::nullopt;
    double module = 0;
    const std::span<const int> elements(w.data() + first, last - first + 1);
    if (!twoWidthsFit(elements, std::span<const uint8_t>(wide.data(), elements.size()), {2.0, 4.0, 0.1}, module))
        return std::nullopt;
    if (!quietZones(runs, first, last, module, QUIET_MODULES)) return std::nullopt;
    // Three characters are dropped: "_A>z" gives "A". A symbol with nothing between start and
    // check gives an empty text.
    return TLinearRead{characters.substr(1, characters.size() - 3), first, last};
}

} // namespace

std::optional<TLinearRead> readTelepen(const TRuns& runs) {
    std::vector<uint8_t> wide;
    const std::vector<int>& w = runs.widths;
    for (size_t first = 1; first + 12 < w.size(); first += 2) {
        // The first bar of the start character is narrow, so this asks for only about 3 modules;
        // quietZones applies the full 5 later.
        if (w[first - 1] < 3 * w[first]) continue; // the quiet zone first
        if (std::optional<TLinearRead> read = readFrom(runs, first, wide)) return read;
    }
    return std::nullopt;
}

} // namespace barcode::linear
