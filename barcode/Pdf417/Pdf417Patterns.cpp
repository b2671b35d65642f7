/*
 * Converts both ways between codewords and patterns: patternOf indexes the cluster's table
 * directly, while codewordOf binary-searches the same table through kByPattern.
 */
#include "barcode/Pdf417/Pdf417Patterns.h"

#include <cstddef>

namespace barcode::pdf417 {

namespace {

#include "barcode/Pdf417/Pdf417PatternTable.inc"

constexpr int kCodewords = 929;

// Both callers test for -1 before indexing, so clusters other than 0, 3 and 6 never reach the
// tables.
int clusterIndex(int cluster) {
    switch (cluster) {
    case 0: return 0;
    case 3: return 1;
    case 6: return 2;
    default: return -1;
    }
}

} // namespace

int codewordOf(int cluster, uint32_t pattern) {
    const int c = clusterIndex(cluster);
    if (c < 0 || pattern == 0) return -1;
    // The search needs order to list codewords by ascending pattern; otherwise halving drops the
    // wrong side.
    const auto& order = kByPattern[c];
    const auto& patterns = kPatterns[c];
    int lo = 0;
    int hi = kCodewords; // search [lo, hi)
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const uint32_t p = patterns[order[mid]];
        if (p == pattern) return order[mid];
        if (p < pattern)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

uint32_t patternOf(int cluster, int codeword) {
    const int c = clusterIndex(cluster);
    if (c < 0 || codeword < 0 || codeword >= kCodewords) return 0;
    return kPatterns[c][static_cast<std::size_t>(codeword)];
}

} // namespace barcode::pdf417
