// The sampling of a MaxiCode grid through a placement: every module, or the primary message's alone.

#include "barcode/MaxiCode/MaxiCodeSampling.h"

namespace barcode::maxicode {

TBitMatrix sampleGrid(const TBitMatrix& bits, const TPlacement& p, double rowPitch) {
    // Only dark modules are written below, so light ones rely on the new matrix starting out
    // clear.
    TBitMatrix grid(GRID_WIDTH, GRID_HEIGHT);
    for (int r = 0; r < GRID_HEIGHT; ++r)
        for (int c = 0; c < GRID_WIDTH; ++c) {
            const T2 g = gridPoint(r, c, rowPitch);
            if (sample(bits, p.map(g.x, g.y))) grid.setBit(c, r, true);
        }
    return grid;
}

std::vector<TPrimaryModule> primaryModules(double rowPitch) {
    std::vector<TPrimaryModule> modules;
    for (int r = 0; r < GRID_HEIGHT; ++r)
        for (int c = 0; c < GRID_WIDTH; ++c) {
            const int bit = moduleBit(r, c);
            // A negative number marks a position that carries no bit here; the rest are numbered
            // six to a codeword, so the upper bound keeps just the first PRIMARY_CODEWORDS
            // codewords.
            if (bit >= 0 && bit < PRIMARY_CODEWORDS * 6) modules.push_back({gridPoint(r, c, rowPitch), bit});
        }
    return modules;
}

std::array<int, CODEWORD_COUNT> primaryCodewords(const TBitMatrix& bits, const TPlacement& p,
                                                 const std::vector<TPrimaryModule>& modules) {
    std::array<int, CODEWORD_COUNT> codewords{};
    // Bit 13, for example, goes to codeword 2 with weight 2. The points do not depend on the
    // placement, so one list serves many placements at its row pitch.
    for (const TPrimaryModule& m : modules)
        if (sample(bits, p.map(m.point.x, m.point.y))) codewords[idx(m.bit / 6)] |= 1 << (m.bit % 6);
    return codewords;
}

} // namespace barcode::maxicode
