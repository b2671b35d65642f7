/*
 * Turns 10-module row patterns into row indices and back, using lookup tables built at compile
 * time from the included size table. The scanner identifies patterns here and checks a left
 * pattern's cluster, while the vote decoder walks the list of sizes.
 */
#include "barcode/Pdf417/MicroPdf417Sizes.h"

#include <array>

namespace barcode::pdf417 {

namespace {

#include "barcode/Pdf417/MicroPdf417SizeTable.inc"

constexpr int kRaps = 52;

// One entry for each 10-bit value; the fill with -1 matters because 0 is a valid index.
struct TRapLookup {
    std::array<int8_t, 1024> side{};
    std::array<int8_t, 1024> centre{};
    constexpr TRapLookup() {
        for (auto& v : side) v = -1;
        for (auto& v : centre) v = -1;
        for (int i = 0; i < kRaps; ++i) {
            side[kSideRaps[i]] = static_cast<int8_t>(i);
            centre[kCentreRaps[i]] = static_cast<int8_t>(i);
        }
    }
};

constexpr TRapLookup kLookup;

// Every size gives a left pattern the same cluster, so that the pattern tells the row's cluster.
struct TLeftClusters {
    std::array<int8_t, kRaps> cluster{};
    constexpr TLeftClusters() {
        for (auto& c : cluster) c = -1;
        // Later sizes overwrite earlier ones. With leftStart 50 and cluster 0, row 3 wraps to
        // index 1 and gets cluster 0.
        for (const TMicroSize& s : kMicroSizes)
            for (int r = 0; r < s.rows; ++r)
                cluster[static_cast<size_t>((s.leftStart + r) % kRaps)] = static_cast<int8_t>((s.cluster + r) % 3);
    }
};

constexpr TLeftClusters kLeftClusters;

} // namespace

std::span<const TMicroSize> microSizes() { return kMicroSizes; }

int sideRapIndex(uint32_t pattern) { return pattern < 1024 ? kLookup.side[pattern] : -1; }
int centreRapIndex(uint32_t pattern) { return pattern < 1024 ? kLookup.centre[pattern] : -1; }
int leftCluster(int index) {
    return index >= 0 && index < kRaps ? kLeftClusters.cluster[static_cast<size_t>(index)] : -1;
}
// An index out of range gives 0, not -1, as the result is unsigned.
uint32_t sideRap(int index) { return index >= 0 && index < kRaps ? kSideRaps[index] : 0; }
uint32_t centreRap(int index) { return index >= 0 && index < kRaps ? kCentreRaps[index] : 0; }

} // namespace barcode::pdf417
