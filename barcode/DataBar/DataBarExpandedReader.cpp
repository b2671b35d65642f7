#include "barcode/DataBar/DataBarExpandedReader.h"

#include <algorithm>
#include <cmath>

#include "barcode/DataBar/ExpandedBits.h"
#include "barcode/Model/ReadResult.h"

namespace barcode {

namespace {

// Finder patterns A-F as the pairs read forward show them (light, dark, light, dark, light).
constexpr std::array<std::array<int, 5>, 6> FINDERS{{
    {1, 8, 4, 1, 1},
    {3, 6, 4, 1, 1},
    {3, 4, 6, 1, 1},
    {3, 2, 8, 1, 1},
    {2, 6, 5, 1, 1},
    {2, 2, 9, 1, 1},
}};

constexpr int A1 = 0, A2 = 1, B1 = 2, B2 = 3, C1 = 4, C2 = 5, D1 = 6, D2 = 7, E1 = 8, E2 = 9, F1 = 10, F2 = 11;

// The finders of a symbol of 2-11 pairs, in order.
const std::vector<std::vector<int>> SEQUENCES{
    {A1, A2},
    {A1, B2, B1},
    {A1, C2, B1, D2},
    {A1, E2, B1, D2, C1},
    {A1, E2, B1, D2, D1, F2},
    {A1, E2, B1, D2, E1, F2, F1},
    {A1, A2, B1, B2, C1, C2, D1, D2},
    {A1, A2, B1, B2, C1, C2, D1, E2, E1},
    {A1, A2, B1, B2, C1, C2, D1, E2, F1, F2},
    {A1, A2, B1, B2, C1, D2, D1, E2, E1, F2, F1},
};

constexpr size_t MAX_SEEN = 32;

bool near(float width, float module, float modules, float tolerance) {
    return std::abs(width / module - modules) <= tolerance;
}

// Check weights: powers of 3 mod 211, eight for each character place (the character left or right
// of each finder, forward or turned).
constexpr size_t WEIGHT_COUNT = size_t{23} * 8; // 23 character places of 8 elements
constexpr std::array<int, WEIGHT_COUNT> WEIGHTS = [] {
    std::array<int, WEIGHT_COUNT> w{};
    int power = 1;
    for (int& x : w) {
        x = power;
        power = power * 3 % 211;
    }
    return w;
}();

// The check weight of element `i` of the character on the `left` or right of a pair's finder.
int weight(int finder, bool left, size_t i) {
    const int row = 2 * finder + (left ? 0 : 1) - 1; // the check character (A1's left) has none
    return row < 0 ? 0 : WEIGHTS[static_cast<size_t>(row) * 8 + i];
}

} // namespace

namespace {

// A guard at the end of a row: outward from run `k` (stepping by `step`), a one-module element
// and light beyond it (a light one is followed by a one-module bar and then light).
bool guardAt(const TDataBarRuns& r, int k, int step, float module) {
    const auto inRow = [&](int i) { return i >= 0 && i < r.size(); };
    if (!inRow(k) || !inRow(k + step)) return false;
    if (!near(static_cast<float>(r.width(k)), module, 1, 0.6f)) return false;
    if (r.dark(k)) return static_cast<float>(r.width(k + step)) >= 1.6f * module;
    if (!inRow(k + 2 * step)) return false;
    return near(static_cast<float>(r.width(k + step)), module, 1, 0.6f) &&
           static_cast<float>(r.width(k + 2 * step)) >= 1.5f * module;
}

} // namespace

void TDataBarExpandedReader::findRows(int line) {
    FFound.clear();
    const TDataBarRuns& r = *FRuns;
    const int n = r.size();
    // Finder candidates, each with its pair: position -> pair.
    struct TCandidate {
        int f;
        TPair pair;
        float module;
        bool rightGuard; // a guard right after the finder: the last pair, without right character
    };
    std::vector<TCandidate> candidates;
    std::array<int, 5> finder{};
    std::array<int, 8> chars{};
    for (int f = 9; f + 6 < n; ++f) {
        const int total = r.sum(f, 5);
        const bool forward = !r.dark(f);
        const int a = forward ? r.width(f + 3) : r.width(f + 1), b = forward ? r.width(f + 4) : r.width(f);
        if (a * 15 > 2 * total || b * 15 > 2 * total) continue;
        for (int i = 0; i < 5; ++i) finder[static_cast<size_t>(i)] = r.width(forward ? f + i : f + 4 - i);
        const int letter = matchDataBarFinder(finder, FINDERS, 15);
        if (letter < 0) continue;
        const float module = static_cast<float>(total) / 15.0f;
        if (!near(static_cast<float>(r.sum(f - 8, 8)), module, 17, 2.5f)) continue;
        for (int i = 0; i < 8; ++i) chars[static_cast<size_t>(i)] = r.width(f - 8 + i);
        const std::optional<TDataBarCharacter> left = decodeDataBarCharacter(chars, DATABAR_EXPANDED_SET);
        if (!left) continue;
        TCandidate c{f, {2 * letter + (forward ? 0 : 1), *left, std::nullopt}, module, guardAt(r, f + 5, 1, module)};
        if (f + 12 < n && near(static_cast<float>(r.sum(f + 5, 8)), module, 17, 2.5f)) {
            for (int i = 0; i < 8; ++i) chars[static_cast<size_t>(i)] = r.width(f + 12 - i);
            c.pair.right = decodeDataBarCharacter(chars, DATABAR_EXPANDED_SET);
        }
        if (c.rightGuard || c.pair.right) candidates.push_back(c);
    }
    // Rows: chains of pairs, each 21 runs after the last, alternating forward and turned, from a
    // guard to a guard.
    for (size_t i = 0; i < candidates.size(); ++i) {
        const TCandidate& first = candidates[i];
        if (!guardAt(r, first.f - 9, -1, first.module)) continue;
        TRow row;
        row.line = line;
        row.start = r.start(first.f - 8);
        float modules = 0;
        size_t k = i;
        int expectF = first.f;
        while (k < candidates.size() && candidates[k].f == expectF) {
            const TCandidate& c = candidates[k];
            if (!row.pairs.empty() && (row.pairs.back().finder & 1) == (c.pair.finder & 1)) break;
            if (std::abs(c.module - first.module) > 0.2f * first.module) break;
            row.pairs.push_back(c.pair);
            modules += c.module;
            // The right character when the row goes on after it; otherwise a guard after the finder.
            size_t next = k;
            while (next < candidates.size() && candidates[next].f < expectF + 21) ++next;
            const bool goesOn = next < candidates.size() && candidates[next].f == expectF + 21;
            if (c.pair.right && (goesOn || guardAt(r, c.f + 13, 1, c.module))) {
                if (!goesOn) {
                    row.end = r.end(c.f + 12);
                    break;
                }
            } else if (c.rightGuard) {
                row.pairs.back().right.reset();
                row.end = r.end(c.f + 4);
                break;
            } else {
                break;
            }
            expectF += 21;
            k = next;
        }
        if (row.end == 0 || row.pairs.empty()) continue;
        row.module = modules / static_cast<float>(row.pairs.size());
        FFound.push_back(std::move(row));
    }
}

std::optional<std::string> TDataBarExpandedReader::symbolText(const std::vector<const TRow*>& rows, bool* linked) {
    std::vector<const TPair*> pairs;
    for (const TRow* row : rows)
        for (const TPair& pair : row->pairs) pairs.push_back(&pair);
    if (pairs.size() < 2 || pairs.size() > 11 || pairs[0]->finder != A1 || !pairs[0]->right) return std::nullopt;
    const std::vector<int>& sequence = SEQUENCES[pairs.size() - 2];
    std::vector<const TDataBarCharacter*> data; // the data characters, in order
    int checksum = 0;
    for (size_t p = 0; p < pairs.size(); ++p) {
        const TPair& pair = *pairs[p];
        if (pair.finder != sequence[p]) return std::nullopt;
        // Only the last pair may lack its right character.
        if (!pair.right && p + 1 != pairs.size()) return std::nullopt;
        for (int side = 0; side < 2; ++side) {
            if (p == 0 && side == 0) continue; // the check character
            const TDataBarCharacter* c = side == 0 ? &pair.left : (pair.right ? &*pair.right : nullptr);
            if (!c) continue;
            data.push_back(c);
            for (size_t i = 0; i < 8; ++i) checksum += weight(pair.finder, side == 0, i) * c->widths[i];
        }
    }
    const int characters = static_cast<int>(data.size()) + 1;
    if (characters < 4 || pairs[0]->left.value != 211 * (characters - 4) + checksum % 211) return std::nullopt;
    std::vector<bool> bits;
    for (const TDataBarCharacter* c : data)
        for (int b = 11; b >= 0; --b) bits.push_back(((c->value >> b) & 1) != 0);
    if (linked != nullptr) *linked = !bits.empty() && bits[0];
    return databar::decodeExpandedBits(bits);
}

std::optional<std::string> TDataBarExpandedReader::assemble(const TRow& current, bool* linked) const {
    // Rows to choose from: this line's and the earlier ones.
    std::vector<const TRow*> rows;
    for (const TRow& row : FSeen)
        if (row.line != current.line) rows.push_back(&row);
    rows.push_back(&current);
    // The first row: the one with the check character.
    std::vector<const TRow*> chain;
    int tries = 0;
    std::optional<std::string> text;
    const auto extend = [&](auto&& self, size_t pairsSoFar, size_t total) -> void {
        if (text || ++tries > 200) return;
        if (pairsSoFar == total) {
            if (std::find(chain.begin(), chain.end(), &current) == chain.end()) return;
            text = symbolText(chain, linked);
            return;
        }
        const std::vector<int>& sequence = SEQUENCES[total - 2];
        const TRow* last = chain.back();
        // Candidates for the next row, nearest line first.
        std::vector<const TRow*> next;
        for (const TRow* row : rows) {
            if (pairsSoFar + row->pairs.size() > total) continue;
            if (std::find(chain.begin(), chain.end(), row) != chain.end()) continue;
            if (std::abs(row->module - last->module) > 0.2f * last->module) continue;
            if (static_cast<float>(std::abs(row->line - last->line)) > 20.0f * last->module + 6) continue;
            bool fits = true;
            for (size_t p = 0; p < row->pairs.size() && fits; ++p)
                fits = row->pairs[p].finder == sequence[pairsSoFar + p];
            if (fits) next.push_back(row);
        }
        std::sort(next.begin(), next.end(), [&](const TRow* a, const TRow* b) {
            return std::abs(a->line - last->line) < std::abs(b->line - last->line);
        });
        for (const TRow* row : next) {
            chain.push_back(row);
            self(self, pairsSoFar + row->pairs.size(), total);
            chain.pop_back();
            if (text) return;
        }
    };
    for (const TRow* row : rows) {
        if (row->pairs.empty() || row->pairs[0].finder != A1) continue;
        // The character count the check character names: the number of pairs.
        const int characters = row->pairs[0].left.value / 211 + 4;
        if (characters > 22) continue;
        const size_t total = static_cast<size_t>((characters + 1) / 2);
        if (row->pairs.size() > total) continue;
        chain = {row};
        extend(extend, row->pairs.size(), total);
        if (text) return text;
    }
    return std::nullopt;
}

std::unique_ptr<TReadResult> TDataBarExpandedReader::decodeRow(int rowNumber, const TBitArray& row, const THints*) {
    FRuns = &FRunsCache->runsOf(row);
    if (FRuns->size() < 23) return nullptr;
    findRows(rowNumber);
    FReads.clear();
    for (const TRow& found : FFound) {
        bool linked = false;
        if (std::optional<std::string> text = assemble(found, &linked); text && !text->empty())
            FReads.push_back({std::move(*text), found.start, found.end, linked});
        // Keep it, once: the same row on another line takes the older one's place.
        const auto same = [&](const TRow& s) {
            if (s.pairs.size() != found.pairs.size() || std::abs(s.line - found.line) > 12) return false;
            for (size_t p = 0; p < s.pairs.size(); ++p)
                if (s.pairs[p].finder != found.pairs[p].finder || s.pairs[p].left.value != found.pairs[p].left.value ||
                    s.pairs[p].right.has_value() != found.pairs[p].right.has_value() ||
                    (s.pairs[p].right && s.pairs[p].right->value != found.pairs[p].right->value))
                    return false;
            return true;
        };
        std::erase_if(FSeen, same);
        FSeen.push_back(found);
        if (FSeen.size() > MAX_SEEN) FSeen.pop_front();
    }
    const TDataBarRead* read = FChooser.choose(FReads);
    if (!read) return nullptr;
    return dataBarResult(*read, rowNumber, TBarcodeFormat::RSS_EXPANDED);
}

} // namespace barcode
