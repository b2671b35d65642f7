/*
 * Decodes one Code 128 symbol from a row of black and white pixels. The row is searched for a
 * start symbol, whose value picks the first code set; then a loop matches six measured widths at a
 * time against the pattern table until Stop, moving on by the widths just measured. Text, raw
 * codes and a weighted checksum build up together in that loop, check character included, because
 * it is recognised as such only once Stop follows it. The trailing quiet zone and the checksum are
 * tested after the loop, and the check character's text is then taken off. A failed step gives up
 * the row with a null result.
 */
#include "barcode/OneD/Code128Reader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "barcode/Common/Unicode.h"

namespace barcode {

namespace {

// clang-format off
constexpr std::array<std::array<int, 7>, 107> kSymbolPatterns = {{
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3}, {1, 2, 1, 3, 2, 2},  // 0
    {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2}, {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3},  // 5
    {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2}, {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1},  // 10
    {1, 1, 3, 2, 2, 2}, {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2},  // 15
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1}, {3, 1, 1, 2, 2, 2},  // 20
    {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2}, {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1},  // 25
    {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1}, {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3},  // 30
    {1, 3, 1, 3, 2, 1}, {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3},  // 35
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1}, {1, 3, 2, 1, 3, 1},  // 40
    {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1}, {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1},  // 45
    {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3}, {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3},  // 50
    {3, 1, 1, 3, 2, 1}, {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1},  // 55
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4}, {1, 1, 1, 4, 2, 2},  // 60
    {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2}, {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4},  // 65
    {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4}, {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1},  // 70
    {2, 4, 1, 2, 1, 1}, {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1},  // 75
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2}, {1, 2, 4, 1, 1, 2},  // 80
    {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2}, {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1},  // 85
    {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1}, {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1},  // 90
    {1, 1, 4, 1, 1, 3}, {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1},  // 95
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1}, {2, 1, 1, 4, 1, 2}, {2, 1, 1, 2, 1, 4},  // 100
    {2, 1, 1, 2, 3, 2}, {2, 3, 3, 1, 1, 1, 2},                                                          // 105
}};
// clang-format on

// Every data and start symbol spans 11 modules, Stop 13, and no two symbols share a pattern.
constexpr bool tableIsConsistent() {
    // Index 106 is Stop, the one row that fills all seven slots; the others leave the seventh at
    // 0. The inner loop stops below i, so a pair of rows is compared once.
    for (size_t i = 0; i < kSymbolPatterns.size(); ++i) {
        int sum = 0;
        for (int w : kSymbolPatterns[i]) sum += w;
        if (sum != (i == 106 ? 13 : 11)) return false;
        for (size_t j = 0; j < i; ++j)
            if (kSymbolPatterns[i] == kSymbolPatterns[j]) return false;
    }
    return true;
}
static_assert(tableIsConsistent());

// Matching uses six widths, so Stop's closing bar is left out; its first six widths (2+3+3+1+1+1)
// also add up to 11 modules, which lets it compete on the same scale as the other symbols. The
// span points into the array passed in, which must outlive it.
std::span<const int> firstSix(const std::array<int, 7>& pattern) { return std::span<const int>(pattern.data(), 6); }

constexpr int START_MODULES = 11;
// Guards the shortcut in locateStartSymbol, which tests a window against Start A's first three
// widths on behalf of all three start symbols. A table edit that breaks this fails the build.
constexpr bool startsAlike() {
    for (int code = TCode128Reader::CODE_START_A; code <= TCode128Reader::CODE_START_C; ++code) {
        const auto& p = kSymbolPatterns[static_cast<size_t>(code)];
        const auto& a = kSymbolPatterns[static_cast<size_t>(TCode128Reader::CODE_START_A)];
        if (p[0] != a[0] || p[1] != a[1] || p[2] != a[2]) return false;
        if (p[0] + p[1] + p[2] + p[3] + p[4] + p[5] != START_MODULES) return false;
    }
    return true;
}
static_assert(startsAlike());

} // namespace

const std::array<std::array<int, 7>, 107>& TCode128Reader::symbolPatterns() { return kSymbolPatterns; }

// The callback judges the window whose widths are in counters and leaves the matched value in
// bestMatch, which is read once a window has been accepted. For a window from 100 to 122, pixels
// 89 to 99 must be white; for one starting at 5, pixels 0 to 4.
std::optional<std::array<int, 3>> TCode128Reader::locateStartSymbol(const TBitArray& row) {
    std::array<int, 6> counters{};
    int bestMatch = -1;
    const auto range = findPattern(row, 0, false, counters, [&](int patternStart, int end) {
        int bestVariance = AVERAGE_VARIANCE_LIMIT;
        // Reset for this window, since an earlier one may have matched a start symbol and still
        // failed on its quiet zone.
        bestMatch = -1;
        TPatternScorer score(counters, ELEMENT_VARIANCE_LIMIT);
        // The three start symbols share their first three elements and their length: a window
        // whose first three elements do not fit is none of them.
        const auto& startA = kSymbolPatterns[static_cast<size_t>(CODE_START_A)];
        for (size_t e = 0; e < 3; ++e)
            if (!score.elementFits(e, startA[e], START_MODULES)) return false;
        for (int startCode = CODE_START_A; startCode <= CODE_START_C; ++startCode) {
            const int variance = score(firstSix(kSymbolPatterns[static_cast<size_t>(startCode)]));
            // The comparison is strict: a variance equal to the limit is no match, and on a tie
            // the lower start code stays.
            if (variance < bestVariance) {
                bestVariance = variance;
                bestMatch = startCode;
            }
        }
        // The quiet zone before the start is half the start symbol's width, clipped at the edge.
        return bestMatch >= 0 && row.isRange(std::max(0, patternStart - (end - patternStart) / 2), patternStart, false);
    });
    if (!range) return std::nullopt;
    return std::array<int, 3>{(*range)[0], (*range)[1], bestMatch};
}

// Tries the whole table and keeps the closest pattern below the variance limit. Start symbols and
// Stop can come back too, so the caller has to decide whether the value is allowed at that place.
std::optional<int> TCode128Reader::decodeSymbol(const TBitArray& row, std::span<int, 6> counters, int position) {
    if (!recordPattern(row, position, counters)) return std::nullopt;
    int bestVariance = AVERAGE_VARIANCE_LIMIT;
    int bestMatch = -1;
    TPatternScorer score(counters, ELEMENT_VARIANCE_LIMIT);
    for (size_t d = 0; d < kSymbolPatterns.size(); ++d) {
        const int variance = score(firstSix(kSymbolPatterns[d]));
        if (variance < bestVariance) {
            bestVariance = variance;
            bestMatch = static_cast<int>(d);
        }
    }
    if (bestMatch < 0) return std::nullopt;
    return bestMatch;
}

// FCounters is a member that is overwritten for each symbol, so one reader object must not decode
// two rows at the same time.
std::unique_ptr<TReadResult> TCode128Reader::decodeRow(int rowNumber, const TBitArray& row, const THints* hints) {
    const bool gs1 = hasHint(hints, TDecodeHintType::ASSUME_GS1);

    const auto start = locateStartSymbol(row);
    if (!start) return nullptr;
    const int startCode = (*start)[2];
    int codeSet = startCode == CODE_START_A ? CODE_CODE_A : startCode == CODE_START_B ? CODE_CODE_B : CODE_CODE_C;

    // Keeps the symbol values as read, from the start symbol through the check character and Stop;
    // the largest, 106, fits a byte.
    std::vector<uint8_t> rawCodes{static_cast<uint8_t>(startCode)};
    // Characters are collected as code points so that the check character's output can be taken
    // off by count.
    std::vector<uint32_t> text;
    bool done = false;
    bool shiftPending = false;
    int lastStart = (*start)[0];
    int nextStart = (*start)[1];
    int code = 0;
    int lastCode = 0;
    // The start value counts once, and weight is raised before use, so the first symbol after the
    // start has weight 1.
    int64_t checkSum = startCode;
    int64_t weight = 0;
    // Stop leaves this flag alone, so after the loop it tells whether the check character produced
    // text.
    bool lastPrintable = true;
    bool upperMode = false;
    bool upperShift = false;

    // One FNC4 sets upperShift for the next character; a second before any character turns that
    // into a switch of upperMode. Two in a row therefore latch the upper half, and two more
    // release it.
    const auto fnc4 = [&] {
        if (!upperMode && upperShift) {
            upperMode = true;
            upperShift = false;
        } else if (upperMode && upperShift) {
            upperMode = false;
            upperShift = false;
        } else {
            upperShift = true;
        }
    };
    // FNC1 right after the start character marks GS1 content; the later ones separate its fields,
    // and where the text leaves them out (no GS1 hint), their places are kept for the element string.
    bool fnc1First = false;
    std::vector<size_t> separators;
    // Relies on weight having been raised for the current symbol: 1 means directly after the
    // start. With the GS1 hint the FNC1 shows in the text, as "]C1" while the text is empty and as
    // character 29 later on.
    const auto fnc1 = [&] {
        if (weight == 1)
            fnc1First = true;
        else if (!gs1)
            separators.push_back(text.size());
        if (!gs1) return;
        if (text.empty()) {
            text.insert(text.end(), {']', 'C', '1'});
        } else {
            text.push_back(29);
        }
    };

    while (!done) {
        // A Shift seen in the previous round covers this symbol alone. The flag is copied and
        // cleared first, so that the end of this round can swap the code set back.
        const bool shiftActive = shiftPending;
        shiftPending = false;
        lastCode = code;

        const auto symbol = decodeSymbol(row, FCounters, nextStart);
        if (!symbol) return nullptr;
        code = *symbol;
        rawCodes.push_back(static_cast<uint8_t>(code));
        // Stop has no part in the checksum; counting it would move weight off the check character,
        // which is subtracted after the loop.
        if (code != CODE_STOP) {
            lastPrintable = true;
            ++weight;
            checkSum += weight * code;
        }
        lastStart = nextStart;
        nextStart += counterSum(FCounters);
        if (code == CODE_START_A || code == CODE_START_B || code == CODE_START_C) return nullptr;

        if (code == CODE_STOP) {
            done = true;
        } else if (codeSet == CODE_CODE_A || codeSet == CODE_CODE_B) {
            // In sets A and B, values below 96 are characters. Value 33 gives 65, "A"; in set A,
            // value 64 gives control character 0. The upper half adds 128, so 33 gives 193.
            if (code < 96) {
                // With upperMode latched, a single FNC4 works the other way and brings one
                // character back to the lower half.
                const bool shifted = upperShift != upperMode;
                uint32_t ch;
                if (codeSet == CODE_CODE_A && code >= 64)
                    ch = static_cast<uint32_t>(shifted ? code + 64 : code - 64);
                else
                    ch = static_cast<uint32_t>(shifted ? code + 160 : code + 32);
                text.push_back(ch);
                upperShift = false;
            } else {
                lastPrintable = false;
                switch (code) {
                case CODE_SHIFT:
                    shiftPending = true;
                    codeSet = codeSet == CODE_CODE_A ? CODE_CODE_B : CODE_CODE_A;
                    break;
                case CODE_CODE_C: codeSet = CODE_CODE_C; break;
                case CODE_CODE_B:
                    // Value 100 selects set B from set A but means FNC4 within set B; 101 mirrors
                    // this for set A.
                    if (codeSet == CODE_CODE_B)
                        fnc4();
                    else
                        codeSet = CODE_CODE_B;
                    break;
                case CODE_CODE_A:
                    if (codeSet == CODE_CODE_A)
                        fnc4();
                    else
                        codeSet = CODE_CODE_A;
                    break;
                case CODE_FNC_1: fnc1(); break;
                default: // FNC3, FNC2: no output
                    break;
                }
            }
        } else { // code set C
            // Set C packs two digits into a value, keeping the leading zero: 7 gives "07". Here 98
            // and 99 are digits too, not Shift and Code C.
            if (code < 100) {
                text.push_back(static_cast<uint32_t>('0' + code / 10));
                text.push_back(static_cast<uint32_t>('0' + code % 10));
            } else {
                lastPrintable = false;
                if (code == CODE_CODE_B)
                    codeSet = CODE_CODE_B;
                else if (code == CODE_CODE_A)
                    codeSet = CODE_CODE_A;
                else if (code == CODE_FNC_1)
                    fnc1();
            }
        }

        if (shiftActive) codeSet = codeSet == CODE_CODE_A ? CODE_CODE_B : CODE_CODE_A;
    }

    // Trailing quiet zone: half the Stop symbol's width after its final bar, clipped at the edge.
    const int lastPatternSize = nextStart - lastStart;
    // nextStart lies after Stop's sixth element, so this steps over the closing bar. At 2 pixels a
    // module, Stop then measures 26 pixels and 13 white ones must follow, while lastPatternSize
    // stays at 22.
    nextStart = row.getNextUnset(nextStart);
    const int quietEnd = std::min(row.size(), nextStart + (nextStart - lastStart) / 2);
    if (!row.isRange(nextStart, quietEnd, false)) return nullptr;

    // The check character is the value before Stop, weighted by its own position.
    checkSum -= weight * lastCode;
    // For Start B and "A" the sum is 104 + 1 * 33 = 137, and 137 % 103 = 34 must be the check
    // value.
    if (checkSum % 103 != lastCode) return nullptr;

    // Start A followed directly by Stop gets this far, as 103 % 103 equals the initial lastCode of
    // 0; it ends here for lack of text.
    if (text.empty()) return nullptr;
    if (lastPrintable) {
        // A check character read in set C added two digits, in A or B one character. A check value
        // that acted as a code switch set lastPrintable to false, so nothing is dropped for it.
        const size_t drop = codeSet == CODE_CODE_C ? 2 : 1;
        text.resize(text.size() > drop ? text.size() - drop : 0);
    }

    std::string utf8;
    for (uint32_t ch : text) appendCodePoint(utf8, ch);

    // The result points are the middle of the start symbol and the middle of Stop's first six
    // elements.
    const float left = static_cast<float>((*start)[0] + (*start)[1]) / 2.0f;
    const float right = static_cast<float>(lastStart) + static_cast<float>(lastPatternSize) / 2.0f;
    const float y = static_cast<float>(rowNumber);
    std::vector<TResultPoint> points{TResultPoint(left, y), TResultPoint(right, y)};

    // Reached after the quiet zone and checksum tests have passed, and placed before points is
    // moved into the result.
    if (const TResultPointCallback* callback = resultPointCallback(hints)) {
        (*callback)(points[0]);
        (*callback)(points[1]);
    }
    auto result = std::make_unique<TReadResult>(std::move(utf8), std::move(rawCodes), std::move(points),
                                                TBarcodeFormat::CODE_128);
    if (fnc1First) {
        // The check character may itself read as FNC1: a separator at the very end separates nothing.
        std::string elementString;
        if (gs1) {
            // After the "]C1" the hint puts in the FNC1's place.
            for (size_t i = std::min<size_t>(3, text.size()); i < text.size(); ++i)
                appendCodePoint(elementString, text[i]);
        } else {
            // The positions in separators ascend, so one index walks them alongside the text. With
            // text "0112" and a separator at 2, the result is "01", character 29, "12". Positions
            // at or past the end of the shortened text are not written.
            size_t next = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                for (; next < separators.size() && separators[next] <= i; ++next)
                    if (separators[next] == i && i > 0) appendCodePoint(elementString, 29);
                appendCodePoint(elementString, text[i]);
            }
        }
        while (!elementString.empty() && elementString.back() == '\x1D') elementString.pop_back();
        // The element string is stored as metadata, next to the result's text, and just for
        // symbols with FNC1 directly after the start.
        result->putMetaData(TResultMetadataType::GS1_ELEMENT_STRING,
                            TResultMetaData::createStringMetadata(std::move(elementString)));
    }
    return result;
}

} // namespace barcode
