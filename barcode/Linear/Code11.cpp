#include "barcode/Linear/Code11.h"

#include <array>
#include <string>

namespace barcode::linear {

namespace {

constexpr std::string_view ALPHABET = "0123456789-";
// Wide elements of each character, bar first (bit 4); the start and stop character last.
constexpr std::array<uint8_t, 12> WIDE = {0b00001, 0b10001, 0b01001, 0b11000, 0b00101, 0b10100,
                                          0b01100, 0b00011, 0b10010, 0b10000, 0b00100, 0b00110};
constexpr uint8_t START_STOP = 0b00110;
constexpr size_t ELEMENTS = 5;
constexpr double QUIET_MODULES = 5.0;
constexpr size_t MAX_CHARACTERS = 60;

int valueOf(char c) { return c == '-' ? 10 : c - '0'; }

// The check character of `data` with weights 1..maxWeight from the right.
int checkOf(std::string_view data, int maxWeight) {
    int sum = 0;
    for (size_t i = 0; i < data.size(); ++i)
        sum += valueOf(data[data.size() - 1 - i]) * (static_cast<int>(i) % maxWeight + 1);
    return sum % 11;
}

// The symbol whose start character begins at bar `first`, or nothing.
std::optional<TLinearRead> readFrom(const TRuns& runs, size_t first, std::vector<uint8_t>& wide) {
    const std::vector<int>& w = runs.widths;
    if (first + ELEMENTS + 1 >= w.size()) return std::nullopt;
    // Narrow and wide bars and spaces as the start character shows them, followed along the symbol.
    double nb = (w[first] + w[first + 4]) / 2.0, wb = w[first + 2];
    double ns = w[first + 1], ws = w[first + 3];
    if (!(wb > 1.3 * nb && ws > 1.3 * ns)) return std::nullopt;
    TLinearRead read;
    read.first = first;
    wide.clear();
    for (size_t at = first;; at += ELEMENTS + 1) {
        if (at + ELEMENTS > w.size()) return std::nullopt;
        uint8_t word = 0;
        double sums[4] = {0, 0, 0, 0};
        int counts[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < ELEMENTS; ++k) {
            const bool bar = k % 2 == 0;
            const double split = bar ? (nb + wb) / 2 : (ns + ws) / 2;
            const bool isWide = w[at + k] > split;
            word = static_cast<uint8_t>(word | (isWide ? 1 << (ELEMENTS - 1 - k) : 0));
            wide.push_back(isWide ? 1 : 0);
            const size_t kind = (bar ? 0 : 2) + (isWide ? 1 : 0);
            sums[kind] += w[at + k];
            ++counts[kind];
        }
        // The sizes follow the symbol slowly (a picture taken at a slant).
        if (counts[0] > 0) nb = (nb + sums[0] / counts[0]) / 2;
        if (counts[1] > 0) wb = (wb + sums[1] / counts[1]) / 2;
        if (counts[2] > 0) ns = (ns + sums[2] / counts[2]) / 2;
        if (counts[3] > 0) ws = (ws + sums[3] / counts[3]) / 2;
        const auto* found = std::find(WIDE.begin(), WIDE.end(), word);
        if (found == WIDE.end()) return std::nullopt;
        const size_t index = static_cast<size_t>(found - WIDE.begin());
        if (at == first) {
            if (word != START_STOP) return std::nullopt;
        } else if (word == START_STOP) {
            read.last = at + ELEMENTS - 1;
            break;
        } else {
            read.text.push_back(ALPHABET[index]);
        }
        if (read.text.size() > MAX_CHARACTERS || at + ELEMENTS >= w.size()) return std::nullopt;
        wide.push_back(0); // the narrow space between characters
    }
    if (read.text.empty()) return std::nullopt;
    double module = 0;
    const std::span<const int> elements(w.data() + first, read.last - first + 1);
    if (!twoWidthsFit(elements, wide, {1.6, 3.2, 0.1}, module)) return std::nullopt;
    if (!quietZones(runs, first, read.last, module, QUIET_MODULES)) return std::nullopt;
    // Without a check character a read of one or two characters is met by chance.
    if (read.text.size() < 3 && !code11CheckValid(read.text)) return std::nullopt;
    return read;
}

} // namespace

bool code11CheckValid(std::string_view text) {
    if (text.size() >= 2 && checkOf(text.substr(0, text.size() - 1), 10) == valueOf(text.back())) return true;
    if (text.size() >= 3) {
        const std::string_view withC = text.substr(0, text.size() - 1);
        return checkOf(withC.substr(0, withC.size() - 1), 10) == valueOf(withC.back()) &&
               checkOf(withC, 9) == valueOf(text.back());
    }
    return false;
}

std::optional<TLinearRead> readCode11(const TRuns& runs) {
    std::vector<uint8_t> wide;
    const std::vector<int>& w = runs.widths;
    for (size_t first = 1; first + ELEMENTS < w.size(); first += 2) {
        if (w[first - 1] < 3 * w[first]) continue; // the quiet zone first
        if (std::optional<TLinearRead> read = readFrom(runs, first, wide)) return read;
    }
    return std::nullopt;
}

} // namespace barcode::linear
