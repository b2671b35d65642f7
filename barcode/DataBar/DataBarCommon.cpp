/*
 * Turns the runs of a scanned row into character values, finder indexes and finished results.
 * Readers pass slices of run widths, in a character's own order, to the finder matcher and the
 * character decoder. The decoder fits them to whole modules for each nearby group of the set,
 * ranks the odd and even elements separately and joins both ranks into one value. A misfit comes
 * back as an empty optional, -1 or null. Only the chooser keeps state between calls, its tally of
 * the texts it has picked.
 */
#include "barcode/DataBar/DataBarCommon.h"

#include "barcode/Gs1/Gs1.h"

#include <algorithm>
#include <cmath>

namespace barcode {

// The runs tile the row, each starting where the one before ended, which lets sum() subtract two
// positions. Two light pixels and three dark ones give widths 2, 3, starts 0, 2 and firstDark
// false. An empty row leaves no runs and does not touch firstDark.
void readRuns(const TBitArray& row, TDataBarRuns& runs) {
    runs.widths.clear();
    runs.starts.clear();
    const int n = row.size();
    if (n <= 0) return;
    bool dark = row.getBit(0);
    runs.firstDark = dark;
    for (int x = 0; x < n;) {
        const int end = dark ? row.getNextUnset(x) : row.getNextSet(x);
        runs.starts.push_back(x);
        runs.widths.push_back(end - x);
        x = end;
        dark = !dark;
    }
}

namespace {

// Binomial coefficient, 0 when r lies outside 0 to n. After step i the result is C(n - r + i, i),
// so multiplying before dividing leaves no remainder.
int64_t combinations(int n, int r) {
    if (r < 0 || n < r) return 0;
    r = std::min(r, n - r);
    int64_t result = 1;
    for (int i = 1; i <= r; ++i) result = result * (n - r + i) / i;
    return result;
}

} // namespace

// Ranks the widths by adding, for each element but the last, the sequences that share the earlier
// elements and have a smaller width here. For 1, 2, 1, 1 with a wide limit only the second element
// adds: C(2, 1) = 2, for 1, 1, 1, 2 and 1, 1, 2, 1, so the value is 2. The total fixes the last
// element.
int dataBarWidthsValue(std::span<const int> widths, int maxWidth, bool noNarrow) {
    const int elements = static_cast<int>(widths.size());
    int n = 0;
    for (int w : widths) n += w;
    int64_t value = 0;
    unsigned narrowMask = 0;
    for (int bar = 0; bar < elements - 1; ++bar) {
        int elementWidth = 1;
        narrowMask |= 1u << bar;
        for (; elementWidth < widths[static_cast<size_t>(bar)]; ++elementWidth, narrowMask &= ~(1u << bar)) {
            int64_t sub = combinations(n - elementWidth - 1, elements - bar - 2);
            // An empty mask means that neither the earlier elements nor this trial width is one
            // module. Sequences whose remaining elements are all at least two modules then break
            // the noNarrow rule and are taken off.
            if (noNarrow && narrowMask == 0 && n - elementWidth - (elements - bar - 1) >= elements - bar - 1)
                sub -= combinations(n - elementWidth - (elements - bar), elements - bar - 2);
            // Takes off sequences with a remaining element over maxWidth, counted for one position
            // and then multiplied by the number of positions that element could have.
            if (elements - bar - 1 > 1) {
                int64_t less = 0;
                for (int widest = n - elementWidth - (elements - bar - 2); widest > maxWidth; --widest)
                    less += combinations(n - elementWidth - widest - 1, elements - bar - 3);
                sub -= less * (elements - 1 - bar);
            } else if (n - elementWidth > maxWidth) {
                --sub;
            }
            value += sub;
        }
        n -= elementWidth;
    }
    // Clamping comes before the narrowing to int; a negative count ends as -1, which
    // decodeDataBarCharacter rejects.
    return static_cast<int>(std::clamp<int64_t>(value, -1, 1 << 30));
}

namespace {

// The first row leaves 16 - 12 = 4 modules to four even elements, which fit in one way, hence
// otherCount 1.
constexpr std::array<TDataBarGroup, 5> OUTSIDE_GROUPS{{
    {12, 8, 1, 1, 0},
    {10, 6, 3, 10, 161},
    {8, 4, 5, 34, 961},
    {6, 3, 6, 70, 2015},
    {4, 1, 8, 126, 2715},
}};
constexpr std::array<TDataBarGroup, 4> INSIDE_GROUPS{{
    {5, 2, 7, 4, 0},
    {7, 4, 5, 20, 336},
    {9, 6, 3, 48, 1036},
    {11, 8, 1, 81, 1516},
}};
// Rows stand in order of firstValue, not of oddModules: the decoder takes the next row's
// firstValue as the end of a group, so sorting them otherwise would reject good values.
constexpr std::array<TDataBarGroup, 7> LIMITED_GROUPS{{
    {17, 6, 3, 28, 0},
    {13, 5, 4, 728, 183064},
    {9, 3, 6, 6454, 820064},
    {15, 5, 4, 203, 1000776},
    {11, 4, 5, 2408, 1491021},
    {19, 8, 1, 1, 1979845},
    {7, 1, 8, 16632, 1996939},
}};
constexpr std::array<TDataBarGroup, 5> EXPANDED_GROUPS{{
    {12, 7, 2, 4, 0},
    {10, 5, 4, 20, 348},
    {8, 4, 5, 52, 1388},
    {6, 3, 6, 104, 2948},
    {4, 1, 8, 204, 3988},
}};

} // namespace

// The three flags say whether the odd and the even elements must include a one-module element, and
// whether the odd rank is the major one.
const TDataBarCharacterSet DATABAR_OUTSIDE{8, 16, false, true, true, OUTSIDE_GROUPS};
const TDataBarCharacterSet DATABAR_INSIDE{8, 15, true, false, false, INSIDE_GROUPS};
const TDataBarCharacterSet DATABAR_LIMITED_SET{14, 26, false, true, true, LIMITED_GROUPS};
const TDataBarCharacterSet DATABAR_EXPANDED_SET{8, 17, true, false, true, EXPANDED_GROUPS};

namespace {

// Rounds exact widths of one colour to whole modules (at least one each) adding up to `total`,
// moving the elements whose rounding was the least sure; the largest error left, or a large value.
float apportion(std::span<const float> exact, std::span<int> out, int total) {
    int sum = 0;
    for (size_t i = 0; i < exact.size(); ++i) {
        out[i] = std::max(1, static_cast<int>(std::lround(std::clamp(exact[i], 0.0f, 100.0f))));
        sum += out[i];
    }
    // Each pass moves one module. With 1.4, 1.4, 1.2 and a total of 4, rounding gives 1, 1, 1; the
    // first element was rounded down the most, ties going to the earlier one, so the result is 2,
    // 1, 1 with an error of 0.6.
    for (int guard = 0; sum != total && guard < 64; ++guard) {
        size_t best = exact.size();
        float bestScore = 0;
        for (size_t i = 0; i < exact.size(); ++i) {
            const float over = static_cast<float>(out[i]) - exact[i];
            if (sum > total && out[i] > 1 && (best == exact.size() || over > bestScore)) best = i, bestScore = over;
            if (sum < total && (best == exact.size() || over < bestScore)) best = i, bestScore = over;
        }
        // Reached when the sum is too large but every element is already at one module.
        if (best == exact.size()) return 1e9f;
        // The width must change before the sum, because both lines test the same old sum for the
        // direction.
        out[best] += sum > total ? -1 : 1;
        sum += sum > total ? -1 : 1;
    }
    if (sum != total) return 1e9f;
    float error = 0;
    for (size_t i = 0; i < exact.size(); ++i) error = std::max(error, std::abs(static_cast<float>(out[i]) - exact[i]));
    return error;
}

} // namespace

std::optional<std::array<int, 14>> dataBarModules(std::span<const int> pixels, int modules, int oddModules,
                                                  float maxError) {
    const size_t n = pixels.size();
    if (n < 2 || n > 14 || n % 2 != 0) return std::nullopt;
    int total = 0;
    for (int p : pixels) {
        if (p <= 0) return std::nullopt;
        total += p;
    }
    if (modules <= oddModules || oddModules <= 0) return std::nullopt;
    const float scale = static_cast<float>(modules) / static_cast<float>(total);
    std::array<float, 7> odd{}, even{};
    float oddSum = 0;
    for (size_t i = 0; i < n; ++i) {
        const float exact = static_cast<float>(pixels[i]) * scale;
        if (i % 2 == 0) {
            odd[i / 2] = exact;
            oddSum += exact;
        } else {
            even[i / 2] = exact;
        }
    }
    // Bars print wider or narrower than spaces: each colour is fitted to its own total, which may be
    // off by less than a module per element pair.
    if (std::abs(oddSum - static_cast<float>(oddModules)) > 0.35f * static_cast<float>(n) / 2 + 0.5f)
        return std::nullopt;
    // Ten odd modules of 16 that measure 11 are scaled by 10/11, and the six even ones, measuring
    // 5, by 6/5, so ink spread cancels out before rounding.
    const float oddScale = static_cast<float>(oddModules) / oddSum;
    const float evenScale = static_cast<float>(modules - oddModules) / (static_cast<float>(modules) - oddSum);
    // Rounding in the float sums could bring the even share to zero or below, although every width
    // is positive.
    if (!(evenScale > 0) || !std::isfinite(evenScale)) return std::nullopt;
    for (size_t i = 0; i < n / 2; ++i) {
        odd[i] *= oddScale;
        even[i] *= evenScale;
    }
    std::array<int, 7> oddOut{}, evenOut{};
    const std::span<const float> oddSpan(odd.data(), n / 2), evenSpan(even.data(), n / 2);
    const float error = std::max(apportion(oddSpan, std::span<int>(oddOut.data(), n / 2), oddModules),
                                 apportion(evenSpan, std::span<int>(evenOut.data(), n / 2), modules - oddModules));
    // The huge error apportion returns when it cannot reach the total fails here as well.
    if (!(error <= maxError)) return std::nullopt;
    std::array<int, 14> widths{};
    for (size_t i = 0; i < n; ++i) widths[i] = i % 2 == 0 ? oddOut[i / 2] : evenOut[i / 2];
    return widths;
}

std::optional<TDataBarCharacter> decodeDataBarCharacter(std::span<const int> pixels, const TDataBarCharacterSet& set,
                                                        float maxError) {
    if (static_cast<int>(pixels.size()) != set.elements) return std::nullopt;
    int total = 0, oddPixels = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] <= 0) return std::nullopt;
        total += pixels[i];
        if (i % 2 == 0) oddPixels += pixels[i];
    }
    const float oddExact = static_cast<float>(oddPixels) * static_cast<float>(set.modules) / static_cast<float>(total);
    // The group whose odd total is nearest, then its neighbours.
    std::optional<TDataBarCharacter> best;
    float bestDistance = 1e9f;
    for (const TDataBarGroup& group : set.groups) {
        const float distance = std::abs(oddExact - static_cast<float>(group.oddModules));
        // Odd totals within a set lie two modules apart, so at most two groups pass the 1.6 limit.
        // bestDistance changes only after a complete fit, so a nearer group that fails does not
        // shut out the other one.
        if (distance > 1.6f || distance >= bestDistance) continue;
        const std::optional<std::array<int, 14>> widths =
            dataBarModules(pixels, set.modules, group.oddModules, maxError);
        if (!widths) continue;
        const size_t half = pixels.size() / 2;
        std::array<int, 7> odd{}, even{};
        bool fits = true;
        for (size_t i = 0; i < half; ++i) {
            odd[i] = (*widths)[2 * i];
            even[i] = (*widths)[2 * i + 1];
            fits = fits && odd[i] <= group.oddWidest && even[i] <= group.evenWidest;
        }
        // Must come before the ranking, which counts only sequences within the widest allowed
        // element.
        if (!fits) continue;
        const int oddValue =
            dataBarWidthsValue(std::span<const int>(odd.data(), half), group.oddWidest, set.oddNoNarrow);
        const int evenValue =
            dataBarWidthsValue(std::span<const int>(even.data(), half), group.evenWidest, set.evenNoNarrow);
        const int major = set.oddMajor ? oddValue : evenValue, minor = set.oddMajor ? evenValue : oddValue;
        // The group's size: the next group's first value, or the whole set's.
        const size_t index = static_cast<size_t>(&group - set.groups.data());
        const int end = index + 1 < set.groups.size() ? set.groups[index + 1].firstValue : -1;
        // A minor rank of otherCount or more would run into the values of the next major rank.
        if (minor < 0 || minor >= group.otherCount || major < 0) continue;
        // In the second outside group, odd rank 3 and even rank 4 give 161 + 3 * 10 + 4 = 195.
        const int value = group.firstValue + major * group.otherCount + minor;
        if (end >= 0 && value >= end) continue;
        TDataBarCharacter character;
        character.value = value;
        character.widths = *widths;
        best = character;
        bestDistance = distance;
    }
    return best;
}

int matchDataBarFinder(std::span<const int> pixels, std::span<const std::array<int, 5>> patterns, int modules,
                       float maxError) {
    if (pixels.size() != 5) return -1;
    int total = 0;
    for (int p : pixels) total += p;
    // Needs at least one pixel a module, which for a positive module count also keeps the division
    // below from zero.
    if (total < modules) return -1;
    const float scale = static_cast<float>(modules) / static_cast<float>(total);
    int best = -1;
    float bestError = maxError;
    for (size_t k = 0; k < patterns.size(); ++k) {
        float error = 0;
        // Stops at the first element that reaches the best error so far. The partial error is then
        // no smaller than bestError, so the test below still turns the pattern down.
        for (size_t i = 0; i < 5 && error < bestError; ++i)
            error =
                std::max(error, std::abs(static_cast<float>(pixels[i]) * scale - static_cast<float>(patterns[k][i])));
        if (error < bestError) {
            bestError = error;
            best = static_cast<int>(k);
        }
    }
    return best;
}

// The lowest count wins and ties go to the earlier read, so two symbols offered on every line are
// picked in turn: A, B, A. The pointer refers into `reads` and lasts only as long as that vector
// is left unchanged.
const TDataBarRead* TDataBarChooser::choose(const std::vector<TDataBarRead>& reads) {
    const TDataBarRead* best = nullptr;
    int bestCount = 0;
    for (const TDataBarRead& read : reads) {
        int count = 0;
        for (const auto& [text, n] : FCounts)
            if (text == read.text) count = n;
        if (!best || count < bestCount) {
            best = &read;
            bestCount = count;
        }
    }
    if (!best) return nullptr;
    const auto it = std::find_if(FCounts.begin(), FCounts.end(), [&](const auto& c) { return c.first == best->text; });
    // Only the picked read is counted. Once 64 texts are held, a new one is not stored and keeps
    // counting as 0.
    if (it != FCounts.end())
        ++it->second;
    else if (FCounts.size() < 64)
        FCounts.emplace_back(best->text, 1);
    return best;
}

std::unique_ptr<TReadResult> dataBarResult(const TDataBarRead& read, int line, TBarcodeFormat format) {
    const float y = static_cast<float>(line);
    auto result =
        std::make_unique<TReadResult>(read.text, std::vector<uint8_t>{},
                                      std::vector<TResultPoint>{TResultPoint(static_cast<float>(read.start), y),
                                                                TResultPoint(static_cast<float>(read.end), y)},
                                      format);
    // Set only for linked reads, so an unlinked result carries no such entry from here.
    if (read.linked)
        result->putMetaData(TResultMetadataType::COMPOSITE_LINKED, TResultMetaData::createIntegerMetadata(1));
    return result;
}

// Fills from the right and drops digits that do not fit: 1234 with count 3 gives 234. The count
// must not be negative, as it becomes the string's size.
std::string dataBarDigits(uint64_t value, int count) {
    std::string digits(static_cast<size_t>(count), '0');
    for (int i = count - 1; i >= 0; --i) {
        digits[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return digits;
}

// The check digit is computed over the 13 padded digits, before the 01 goes in front; 123 is
// padded to 0000000000123 first.
std::string gtinElement(uint64_t value) {
    std::string digits = dataBarDigits(value, 13);
    digits.push_back(static_cast<char>('0' + gs1CheckDigit(digits)));
    return "01" + digits;
}

} // namespace barcode
