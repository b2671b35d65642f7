// Korea Post along one row: 28 narrow bars of one width between light quiet zones, their steps
// whole units apart (or two and three quarters before a 1), read digit by digit and checked.

#include "barcode/Postal/KoreaPostReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "barcode/Model/ReadResult.h"

namespace barcode::postal {

namespace {

// Steps after a digit's first bar, in units, for the digits 0-9; and the step before it.
constexpr std::array<std::array<int, 3>, 10> STEPS = {
    {{1, 1, 3}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {1, 2, 1}, {2, 2, 1}, {1, 3, 1}, {1, 1, 2}, {2, 1, 2}, {1, 2, 2}}};
constexpr std::array<float, 10> STEP_BEFORE = {1, 2.75f, 2, 1, 2, 1, 1, 2, 1, 1};

// The whole number of units a step is, or -1 when it lies too far from one.
int wholeUnits(float units) {
    const float nearest = std::round(units);
    return nearest >= 1 && nearest <= 3 && std::abs(units - nearest) <= 0.3f ? static_cast<int>(nearest) : -1;
}

} // namespace

int TKoreaPostReader::digitOf(float stepBefore, float step1, float step2, float step3, bool first) {
    const std::array<int, 3> steps = {wholeUnits(step1), wholeUnits(step2), wholeUnits(step3)};
    for (size_t d = 0; d < STEPS.size(); ++d) {
        if (STEPS[d] != steps) continue;
        if (!first && std::abs(stepBefore - STEP_BEFORE[d]) > 0.3f) return -1;
        return static_cast<int>(d);
    }
    return -1;
}

std::unique_ptr<TReadResult> TKoreaPostReader::decodeRow(int rowNumber, const TBitArray& row, const THints*) {
    splitRuns(row, FRuns, FOffsets);
    // Bars are the odd runs; run i + 2k is bar k of a symbol starting at run i.
    const size_t span = 2 * BARS - 1;
    for (size_t first = 1; first + span + 1 <= FRuns.size(); first += 2) {
        const auto centre = [&](size_t bar) {
            const size_t run = first + 2 * bar;
            return static_cast<float>(FOffsets[run]) + static_cast<float>(FRuns[run]) / 2;
        };
        // The smallest step is one unit; most steps are.
        float unit = 1e9f;
        for (size_t b = 0; b + 1 < BARS; ++b) unit = std::min(unit, centre(b + 1) - centre(b));
        if (!(unit >= 2.5f)) continue;
        // Quiet zones of two units, narrow bars of one width.
        const float quietBefore = static_cast<float>(FRuns[first - 1]);
        const float quietAfter = static_cast<float>(FRuns[first + span]);
        const bool atEnd = first + span + 1 == FRuns.size();
        if (quietBefore < 2 * unit || (!atEnd && quietAfter < 2 * unit)) continue;
        int narrowest = FRuns[first], widest = FRuns[first];
        for (size_t b = 0; b < BARS; ++b) {
            narrowest = std::min(narrowest, FRuns[first + 2 * b]);
            widest = std::max(widest, FRuns[first + 2 * b]);
        }
        if (static_cast<float>(widest) > 0.6f * unit || widest > 2 * narrowest + 1) continue;
        // The unit again, from every step of one unit.
        float total = 0;
        int count = 0;
        for (size_t b = 0; b + 1 < BARS; ++b) {
            const float step = centre(b + 1) - centre(b);
            if (step < 1.3f * unit) total += step, ++count;
        }
        unit = total / static_cast<float>(count);
        std::array<int, DIGITS> digits{};
        bool ok = true;
        for (size_t d = 0; d < DIGITS && ok; ++d) {
            const size_t b = 4 * d;
            const float before = d == 0 ? 0 : (centre(b) - centre(b - 1)) / unit;
            digits[d] = digitOf(before, (centre(b + 1) - centre(b)) / unit, (centre(b + 2) - centre(b + 1)) / unit,
                                (centre(b + 3) - centre(b + 2)) / unit, d == 0);
            ok = digits[d] >= 0;
        }
        if (!ok) continue;
        int sum = 0;
        for (size_t d = 0; d + 1 < DIGITS; ++d) sum += digits[d];
        if ((10 - sum % 10) % 10 != digits[DIGITS - 1]) continue;
        // Left to right the bars hold the sixth digit down to the first.
        std::string text;
        for (size_t d = DIGITS - 1; d-- > 0;) text.push_back(static_cast<char>('0' + digits[d]));
        const auto y = static_cast<float>(rowNumber);
        return std::make_unique<TReadResult>(std::move(text), std::vector<uint8_t>{},
                                             std::vector<TResultPoint>{{centre(0), y}, {centre(BARS - 1), y}},
                                             TBarcodeFormat::KOREA_POST);
    }
    return nullptr;
}

} // namespace barcode::postal
