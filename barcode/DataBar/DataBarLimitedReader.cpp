/*
 * Searches one row's runs for a 45-run stretch shaped like a GS1 DataBar Limited symbol and turns
 * each stretch that passes into an element string. Cheap width tests on the guards, the light
 * beyond them and the three characters come first. The middle character is then matched against a
 * table, and the outer two go through the shared character decoder. A stretch counts only when the
 * weighted sum of the outer characters' widths, modulo 89, equals the middle one's table index.
 * The row's accepted reads are collected and handed to a chooser, which picks the one to report.
 */
#include "barcode/DataBar/DataBarLimitedReader.h"

#include <algorithm>
#include <cmath>

#include "barcode/Model/ReadResult.h"

namespace barcode {

namespace {

// The check character of each check value (element widths left to right, light first).
constexpr std::array<std::array<int, 14>, 89> CHECK_CHARACTERS{{
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 3, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 2, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 3, 1, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 1},
    {1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1},
    {1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 3, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 2, 2, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 2, 1, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 3, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1}, {1, 2, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1},
    {1, 2, 1, 2, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 3, 1, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 2, 1, 1, 3, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1},
    {1, 1, 1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 2, 2, 1, 1, 2, 1, 1, 1},
    {1, 1, 1, 2, 1, 2, 2, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 1, 3, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1},
    {1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1}, {1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1, 1},
    {1, 2, 1, 2, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 2, 1, 1, 1},
    {1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 2, 1, 2, 2, 1, 1, 1},
    {1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 1},
    {1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 2, 1, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 1},
    {1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 2, 1, 1, 1}, {1, 2, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1},
    {1, 3, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 1},
    {1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1},
    {1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1}, {1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 2, 1, 1},
    {1, 1, 2, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1}, {1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 1, 1}, {2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1},
}};

// A character's value range: the right one's value is added to the left one's times this.
constexpr uint64_t CHARACTER_VALUES = 2013571;
// 1 for the left guard, 26 + 18 + 26 for the characters and 2 for the light and dark modules of
// the right guard.
constexpr int SYMBOL_MODULES = 73; // guard bar to guard bar
// 1 + 3 * 14 + 2 runs, so from a left guard at g the characters start at g + 1, g + 15 and g + 29,
// and the right guard is g + 43 and g + 44.
constexpr int RUNS = 45;           // from the left guard bar to the right one

// The check value whose character the measured widths show best, or -1.
int checkCharacter(std::span<const int> pixels) {
    int total = 0;
    for (int p : pixels) total += p;
    if (total <= 0) return -1;
    // Scales the 14 widths to 18 modules using their own total, so the match doesn't depend on the
    // module size of the rest of the symbol. With 36 pixels in all, a 3-pixel element becomes 1.5
    // modules.
    const float scale = 18.0f / static_cast<float>(total);
    int best = -1;
    // An entry's error is its worst single element, not a sum, and must stay under 0.6 module;
    // otherwise the result is -1.
    float bestError = 0.6f;
    for (size_t k = 0; k < CHECK_CHARACTERS.size(); ++k) {
        float error = 0;
        // Stops as soon as an element is no better than the best entry so far, since the maximum
        // can only grow. On equal errors the earlier entry stays.
        for (size_t i = 0; i < 14 && error < bestError; ++i)
            error = std::max(
                error, std::abs(static_cast<float>(pixels[i]) * scale - static_cast<float>(CHECK_CHARACTERS[k][i])));
        if (error < bestError) {
            bestError = error;
            best = static_cast<int>(k);
        }
    }
    return best;
}

bool near(int width, float module, float modules, float tolerance) {
    return std::abs(static_cast<float>(width) / module - modules) <= tolerance;
}

} // namespace

std::unique_ptr<TReadResult> TDataBarLimitedReader::decodeRow(int rowNumber, const TBitArray& row, const THints*) {
    FRuns = &FRunsCache->runsOf(row);
    FReads.clear();
    const TDataBarRuns& r = *FRuns;
    const int n = r.size();
    std::array<int, 14> left{}, check{}, right{};
    // Starting at 1 and stopping while g + 45 is still a run keeps both neighbours, g - 1 and g +
    // 45, readable below.
    for (int g = 1; g + RUNS < n; ++g) {
        // Runs alternate, so a dark g makes g + 44 dark and the first run of each character light,
        // as the check table expects.
        if (!r.dark(g)) continue;
        // The average over the whole candidate: 146 pixels give a module of 2, so a guard run may
        // be 1 to 3 pixels wide and the light beyond at least 6.
        const float module = static_cast<float>(r.sum(g, RUNS)) / SYMBOL_MODULES;
        // One-module guards with light beyond them: the guard's module and some quiet zone.
        if (!near(r.width(g), module, 1, 0.6f) || !near(r.width(g + 44), module, 1, 0.6f) ||
            !near(r.width(g + 43), module, 1, 0.6f))
            continue;
        if (static_cast<float>(r.width(g - 1)) < 3.0f * module || static_cast<float>(r.width(g + 45)) < 3.0f * module)
            continue;
        if (!near(r.sum(g + 1, 14), module, 26, 2.0f) || !near(r.sum(g + 15, 14), module, 18, 1.5f) ||
            !near(r.sum(g + 29, 14), module, 26, 2.0f))
            continue;
        // All three characters are read left to right; neither outer one is mirrored.
        for (size_t i = 0; i < 14; ++i) {
            left[i] = r.width(g + 1 + static_cast<int>(i));
            check[i] = r.width(g + 15 + static_cast<int>(i));
            right[i] = r.width(g + 29 + static_cast<int>(i));
        }
        const int checkValue = checkCharacter(check);
        if (checkValue < 0) continue;
        const std::optional<TDataBarCharacter> l = decodeDataBarCharacter(left, DATABAR_LIMITED_SET);
        if (!l) continue;
        const std::optional<TDataBarCharacter> rr = decodeDataBarCharacter(right, DATABAR_LIMITED_SET);
        if (!rr) continue;
        // Weights: powers of 3 over the left character's elements, then the right one's.
        int sum = 0, weight = 1;
        // The weight carries on from the left character into the right one, whose first element
        // therefore weighs 3^14 mod 89 = 20. Swapped characters would generally give another sum.
        // The decoded module widths are used here, not pixels.
        for (const auto* character : {&*l, &*rr}) {
            for (size_t i = 0; i < 14; ++i) {
                sum = (sum + weight * character->widths[i]) % 89;
                weight = weight * 3 % 89;
            }
        }
        if (sum != checkValue) continue;
        // The cast comes before the multiplication because the product can reach about 4 * 10^12,
        // beyond 32 bits. Values 1 and 5 give 2013576.
        uint64_t value = static_cast<uint64_t>(l->value) * CHARACTER_VALUES + static_cast<uint64_t>(rr->value);
        // A composite component's flag adds this to the value of the GTIN's first 13 digits.
        constexpr uint64_t LINKED = 2015133531096u;
        // A total of 2015133531101 becomes 5 with the flag set. The limit that follows applies to
        // both cases, so an unflagged total from 2000000000000 up to the flag's amount is rejected
        // too.
        const bool linked = value >= LINKED;
        if (linked) value -= LINKED;
        if (value >= 2000000000000u) continue; // the first digit is 0 or 1
        FReads.push_back({gtinElement(value), r.start(g), r.end(g + 44), linked});
        // With the loop's own increment the search resumes at g + 45, the light run after the
        // right guard, which may also be the space before another symbol. Rejected candidates
        // advance by one run only.
        g += RUNS - 1;
    }
    const TDataBarRead* read = FChooser.choose(FReads);
    if (!read) return nullptr;
    return dataBarResult(*read, rowNumber, TBarcodeFormat::RSS_LIMITED);
}

} // namespace barcode
