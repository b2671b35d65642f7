#pragma once
// What the DataBar readers share: a row as run lengths, the value of a set of element widths, the
// characters of the DataBar character sets and the GTIN check digit.

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "barcode/Common/BitArray.h"
#include "barcode/Model/ReadResult.h"

namespace barcode {

// A row as the widths of its alternating light and dark runs.
struct TDataBarRuns {
    std::vector<int> widths;
    std::vector<int> starts;
    bool firstDark = false;

    int size() const { return static_cast<int>(widths.size()); }
    bool dark(int i) const { return (i % 2 == 0) == firstDark; }
    int width(int i) const { return widths[static_cast<size_t>(i)]; }
    int start(int i) const { return starts[static_cast<size_t>(i)]; }
    int end(int i) const { return start(i) + width(i); }
    // The total width of runs [from, from + count).
    int sum(int from, int count) const { return end(from + count - 1) - start(from); }
};

void readRuns(const TBitArray& row, TDataBarRuns& runs);

// The runs of the row read last. The DataBar readers of one line scan read the same rows in turn
// and share one of these, so that each row is split into runs once.
class TDataBarRunsCache {
public:
    const TDataBarRuns& runsOf(const TBitArray& row) {
        if (row.size() != FSize || row.bits() != FBits) {
            FSize = row.size();
            FBits = row.bits();
            readRuns(row, FRuns);
        }
        return FRuns;
    }

private:
    int FSize = -1;
    std::vector<uint32_t> FBits;
    TDataBarRuns FRuns;
};

// The value of element widths (in modules) among all sequences of as many elements and modules with
// no element wider than `maxWidth` (and, with `noNarrow`, at least one element of one module).
int dataBarWidthsValue(std::span<const int> widths, int maxWidth, bool noNarrow);

// One group of a character set: characters with `oddModules` in their odd elements.
struct TDataBarGroup {
    int oddModules;
    int oddWidest;
    int evenWidest;
    int otherCount; // how many values the minor set of elements takes (the multiplier of the major)
    int firstValue;
};

// A character set: characters of `elements` elements over `modules` modules.
struct TDataBarCharacterSet {
    int elements;
    int modules;
    bool oddNoNarrow;
    bool evenNoNarrow;
    bool oddMajor; // value = first + odd * otherCount + even; otherwise first + even * otherCount + odd
    std::span<const TDataBarGroup> groups;
};

extern const TDataBarCharacterSet DATABAR_OUTSIDE; // DataBar omnidirectional, 16 modules
extern const TDataBarCharacterSet DATABAR_INSIDE;  // DataBar omnidirectional, 15 modules
extern const TDataBarCharacterSet DATABAR_LIMITED_SET;
extern const TDataBarCharacterSet DATABAR_EXPANDED_SET;

struct TDataBarCharacter {
    int value = 0;
    std::array<int, 14> widths{}; // in modules, in the character's own order
};

// Whole-module widths of measured element widths (pixels, in the character's own order) that add up
// to `modules`, with `oddModules` in the odd elements; empty when an element is more than
// `maxError` modules off.
std::optional<std::array<int, 14>> dataBarModules(std::span<const int> pixels, int modules, int oddModules,
                                                  float maxError);

// The character of a set that the measured widths show; empty when they fit none.
std::optional<TDataBarCharacter> decodeDataBarCharacter(std::span<const int> pixels, const TDataBarCharacterSet& set,
                                                        float maxError = 0.62f);

// The index of the five-element pattern (widths in modules adding up to `modules`) that the measured
// widths match, or -1.
int matchDataBarFinder(std::span<const int> pixels, std::span<const std::array<int, 5>> patterns, int modules,
                       float maxError = 0.6f);

// A read a line offers: its text and its ends in the row.
struct TDataBarRead {
    std::string text;
    int start = 0, end = 0;
    bool linked = false; // the linkage flag: a composite component lies above the symbol
};

// Picks one of the reads a line offers, the one reported least often so far: symbols side by side
// on one line (a reader reports one read a line) take turns, so that each gets its lines.
class TDataBarChooser {
public:
    const TDataBarRead* choose(const std::vector<TDataBarRead>& reads);

private:
    std::vector<std::pair<std::string, int>> FCounts; // bounded
};

// The read as the line stage takes it: the text between the read's two ends on the line.
std::unique_ptr<TReadResult> dataBarResult(const TDataBarRead& read, int line, TBarcodeFormat format);

// `count` decimal digits of value, with leading zeros.
std::string dataBarDigits(uint64_t value, int count);

// AI 01 and the GTIN whose first 13 digits are `value`, its check digit computed.
std::string gtinElement(uint64_t value);

} // namespace barcode
