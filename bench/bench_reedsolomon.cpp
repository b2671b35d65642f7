// Reed-Solomon block decoding and module-grid sampling.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "barcode/Common/BitMatrix.h"
#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Model/DefaultGridSampler.h"
#include "tests/Common/ReedSolomonEncoder.h"

using namespace barcode;
using barcode::test_support::encode;

namespace {

// A 255-codeword block with 32 check codewords (up to 16 errors correctable) in the QR field.
void BM_ReedSolomonDecode(benchmark::State& state) {
    const TGenericGF& field = TGenericGF::gF256QrCode();
    const int ecCount = 32;
    std::mt19937 random(1);
    // 223 data codewords, which the 32 check codewords bring to 255.
    std::vector<int> data(255 - ecCount);
    for (int& d : data) d = static_cast<int>(random() % 256);
    const std::vector<int> block = encode(field, data, ecCount);
    std::vector<int> damaged = block;
    std::vector<int> positions(block.size());
    // Shuffling the list of indexes yields distinct positions. Drawing them at random could hit
    // one twice, and the second XOR would undo the first.
    std::iota(positions.begin(), positions.end(), 0);
    std::shuffle(positions.begin(), positions.end(), random);
    // XOR with a non-zero byte changes the codeword for certain and keeps it within 0..255.
    for (int e = 0; e < state.range(0); ++e) damaged[static_cast<size_t>(positions[static_cast<size_t>(e)])] ^= 0x5A;

    const TReedSolomonDecoder decoder(field);
    std::vector<int> received;
    for (auto _ : state) {
        // Decoding corrects the vector in place, so each pass starts again from the damaged block.
        received = damaged;
        const bool ok = decoder.decode(received, ecCount);
        benchmark::DoNotOptimize(ok);
        // Compared with the original as well, since a decoder can report success on a wrong
        // correction.
        if (!ok || received != block) state.SkipWithError("block not restored");
    }
}
// No damage, half the correctable number of errors, and the limit of 32 / 2 = 16.
BENCHMARK(BM_ReedSolomonDecode)->Arg(0)->Arg(8)->Arg(16);

// A version-40 grid (177 × 177 modules) seen in perspective in a 1000 × 1000 picture.
void BM_SampleGridVersion40(benchmark::State& state) {
    TBitMatrix image(1000, 1000);
    std::mt19937 random(2);
    for (int y = 0; y < 1000; y += 5)
        for (int x = 0; x < 1000; x += 5)
            if (random() & 1) image.setRegion(x, y, 5, 5);
    // A QR version v has 17 + 4v modules a side: 17 + 160 = 177.
    const int dimension = 177;
    const float d = static_cast<float>(dimension);
    for (auto _ : state) {
        // Four grid points, clockwise from the top left and 3.5 modules in from the edges,
        // followed by their places in the picture. Modules are about 5.3 pixels wide, so the
        // outermost ones still fall inside the image.
        auto bits = TDefaultGridSampler::sampleGrid(image, dimension, dimension, 3.5f, 3.5f, d - 3.5f, 3.5f, d - 3.5f,
                                                    d - 3.5f, 3.5f, d - 3.5f, 40, 35, 950, 60, 930, 965, 25, 940);
        benchmark::DoNotOptimize(bits);
        if (!bits) state.SkipWithError("sampling failed");
    }
    // Items are modules: 177 * 177 = 31329 per pass.
    state.SetItemsProcessed(state.iterations() * dimension * dimension);
}
BENCHMARK(BM_SampleGridVersion40);

} // namespace

BENCHMARK_MAIN();
