#include "barcode/DataBar/DataBarReader.h"

#include <algorithm>
#include <cmath>

#include "barcode/Model/ReadResult.h"

namespace barcode {

namespace {

// The finder patterns of the left half, left to right (light, dark, light, dark, light).
constexpr std::array<std::array<int, 5>, 9> FINDERS{{
    {3, 8, 2, 1, 1},
    {3, 5, 5, 1, 1},
    {3, 3, 7, 1, 1},
    {3, 1, 9, 1, 1},
    {2, 7, 4, 1, 1},
    {2, 5, 6, 1, 1},
    {2, 3, 8, 1, 1},
    {1, 5, 7, 1, 1},
    {1, 3, 9, 1, 1},
}};

// Check weights of the elements of the outside and the inside character of the left half; the
// right half's are 16 times these.
constexpr std::array<int, 8> OUTSIDE_WEIGHTS{1, 3, 9, 27, 2, 6, 18, 54};
constexpr std::array<int, 8> INSIDE_WEIGHTS{4, 12, 36, 29, 8, 24, 72, 58};

constexpr size_t MAX_SEEN = 24;

bool near(float width, float module, float modules, float tolerance) {
    return std::abs(width / module - modules) <= tolerance;
}

} // namespace

void TDataBarReader::findHalves(int line) {
    FFound.clear();
    const TDataBarRuns& r = *FRuns;
    const int n = r.size();
    std::array<int, 8> outside{}, inside{};
    std::array<int, 5> finder{};
    for (int f = 8; f + 12 < n; ++f) {
        const bool left = !r.dark(f);
        // Quick rejection: the two one-module elements at the finder's inner end.
        const int total = r.sum(f, 5);
        const int a = left ? r.width(f + 3) : r.width(f + 1), b = left ? r.width(f + 4) : r.width(f);
        if (a * 15 > 2 * total || b * 15 > 2 * total) continue;
        if (left ? f < 10 : f + 15 >= n) continue;
        for (int i = 0; i < 5; ++i) finder[static_cast<size_t>(i)] = r.width(left ? f + i : f + 4 - i);
        const int value = matchDataBarFinder(finder, FINDERS, 15);
        if (value < 0) continue;
        const float module = static_cast<float>(total) / 15.0f;
        // The outside character away from the finder, the inside one toward the symbol's middle;
        // both in their own order (from the half's outer end for the outside one).
        for (int i = 0; i < 8; ++i) {
            if (left) {
                outside[static_cast<size_t>(i)] = r.width(f - 8 + i);
                inside[static_cast<size_t>(i)] = r.width(f + 12 - i);
            } else {
                outside[static_cast<size_t>(i)] = r.width(f + 12 - i);
                inside[static_cast<size_t>(i)] = r.width(f - 8 + i);
            }
        }
        const float outsideWidth = static_cast<float>(left ? r.sum(f - 8, 8) : r.sum(f + 5, 8));
        const float insideWidth = static_cast<float>(left ? r.sum(f + 5, 8) : r.sum(f - 8, 8));
        if (!near(outsideWidth, module, 16, 2.5f) || !near(insideWidth, module, 15, 2.5f)) continue;
        // The guard: a one-module bar with light beyond it, a module of the guard and some quiet
        // zone (a light-on-dark copy turned around shows a single light module there).
        const float charModule = (outsideWidth + insideWidth) / 31.0f;
        const float both = (charModule + module) / 2;
        if (left) {
            if (!near(static_cast<float>(r.width(f - 9)), both, 1, 0.7f) ||
                static_cast<float>(r.width(f - 10)) < 1.7f * both)
                continue;
        } else {
            if (!near(static_cast<float>(r.width(f + 13)), both, 1, 0.7f) ||
                !near(static_cast<float>(r.width(f + 14)), both, 1, 0.7f) ||
                static_cast<float>(r.width(f + 15)) < 1.0f * both)
                continue;
        }
        const std::optional<TDataBarCharacter> outer = decodeDataBarCharacter(outside, DATABAR_OUTSIDE);
        if (!outer) continue;
        const std::optional<TDataBarCharacter> inner = decodeDataBarCharacter(inside, DATABAR_INSIDE);
        if (!inner) continue;
        THalf half;
        half.left = left;
        half.finder = value;
        half.outside = outer->value;
        half.inside = inner->value;
        for (size_t i = 0; i < 8; ++i)
            half.checksum += OUTSIDE_WEIGHTS[i] * outer->widths[i] + INSIDE_WEIGHTS[i] * inner->widths[i];
        half.checksum %= 79;
        half.module = both;
        half.firstRun = left ? f - 9 : f - 8;
        half.lastRun = left ? f + 12 : f + 14;
        half.start = r.start(half.firstRun);
        half.end = r.end(half.lastRun);
        half.line = line;
        FFound.push_back(half);
    }
}

std::string TDataBarReader::pairText(const THalf& left, const THalf& right, bool* linked) {
    if (!left.left || right.left) return {};
    const int raw = 9 * left.finder + right.finder;
    if (raw == 8 || raw == 72) return {}; // finder pairs the check never makes
    const int check = raw - (raw > 8 ? 1 : 0) - (raw > 72 ? 1 : 0);
    if ((left.checksum + 16 * right.checksum) % 79 != check) return {};
    const uint64_t leftValue = 1597u * static_cast<uint64_t>(left.outside) + static_cast<uint64_t>(left.inside);
    const uint64_t rightValue = 1597u * static_cast<uint64_t>(right.outside) + static_cast<uint64_t>(right.inside);
    uint64_t value = 4537077u * leftValue + rightValue;
    constexpr uint64_t LINKED = 10000000000000u; // a composite component's flag
    const bool flag = value >= LINKED;
    if (flag) value -= LINKED;
    if (value >= LINKED) return {};
    if (linked != nullptr) *linked = flag;
    return gtinElement(value);
}

std::unique_ptr<TReadResult> TDataBarReader::decodeRow(int rowNumber, const TBitArray& row, const THints*) {
    FRuns = &FRunsCache->runsOf(row);
    if (FRuns->size() < 23) return nullptr;
    findHalves(rowNumber);
    if (FFound.empty()) return nullptr;
    FReads.clear();
    // A whole symbol on this line: a left half followed by a right half.
    for (const THalf& left : FFound) {
        if (!left.left) continue;
        for (const THalf& right : FFound) {
            if (right.left || right.firstRun != left.lastRun + 1) continue;
            if (std::abs(right.module - left.module) > 0.2f * left.module) continue;
            bool linked = false;
            std::string text = pairText(left, right, &linked);
            if (!text.empty()) FReads.push_back({std::move(text), left.start, right.end, linked});
        }
    }
    // Halves alone: paired with the nearest earlier line's opposite half whose check holds.
    for (const THalf& half : FFound) {
        const THalf* best = nullptr;
        std::string bestText;
        bool bestLinked = false;
        for (const THalf& seen : FSeen) {
            if (seen.left == half.left || seen.line == half.line) continue;
            const float module = std::max(seen.module, half.module);
            if (std::abs(seen.module - half.module) > 0.15f * module) continue;
            // Rows of a stacked symbol are at most a symbol's height apart.
            if (static_cast<float>(std::abs(seen.line - half.line)) > 16.0f * module + 4) continue;
            if (best && std::abs(seen.line - half.line) >= std::abs(best->line - half.line)) continue;
            bool linked = false;
            std::string text = half.left ? pairText(half, seen, &linked) : pairText(seen, half, &linked);
            if (text.empty()) continue;
            best = &seen;
            bestText = std::move(text);
            bestLinked = linked;
        }
        if (best) FReads.push_back({std::move(bestText), half.start, half.end, bestLinked});
        // Keep it, once: the same half on another line takes the older one's place.
        std::erase_if(FSeen, [&](const THalf& s) {
            return s.left == half.left && s.finder == half.finder && s.outside == half.outside &&
                   s.inside == half.inside && std::abs(s.line - half.line) <= 8;
        });
        FSeen.push_back(half);
        if (FSeen.size() > MAX_SEEN) FSeen.pop_front();
    }
    const TDataBarRead* read = FChooser.choose(FReads);
    if (read == nullptr) return nullptr;
    return dataBarResult(*read, rowNumber, TBarcodeFormat::RSS_14);
}

} // namespace barcode
