// Reed-Solomon decoding of one block. Input: a field byte (QR GF(256), Data Matrix GF(256), then
// GF(1024), GF(4096), GF(64), GF(16)), the number of check symbols, then the block (one byte a
// symbol in GF(256) and the smaller fields, two bytes a symbol in the larger ones; values are
// not masked, so values outside the field reach the decoder too).
// A block reported as corrected must be a codeword: decoding it again changes nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "fuzz/FuzzInput.h"

namespace {
const barcode::TGenericGF& field(int selector) {
    switch (selector % 6) {
    case 0: return barcode::TGenericGF::gF256QrCode();
    case 1: return barcode::TGenericGF::gF256DataMatrix();
    case 2: return barcode::TGenericGF::gF1024();
    case 3: return barcode::TGenericGF::gF4096();
    case 4: return barcode::TGenericGF::gF64();
    default: return barcode::TGenericGF::gF16();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const barcode::TGenericGF& gf = field(input.byte());
    const int twoS = input.byte();
    const bool wide = gf.size() > 256;
    const auto bytes = input.rest();
    std::vector<int> block;
    // A block is at most one symbol shorter than the field (the decoders never pass longer ones).
    for (size_t i = 0; i + (wide ? 1 : 0) < bytes.size() && static_cast<int>(block.size()) < gf.size() - 1;
         i += wide ? 2 : 1)
        block.push_back(wide ? bytes[i] << 8 | bytes[i + 1] : bytes[i]);
    if (wide) {
        // Keep most values inside the field so that correction, not the range check, is reached.
        for (int& value : block)
            if (value >= gf.size() && (value & 0x8000) == 0) value &= gf.size() - 1;
    }
    const barcode::TReedSolomonDecoder decoder(gf);
    if (!decoder.decode(block, twoS)) return 0;
    std::vector<int> again = block;
    if (!decoder.decode(again, twoS) || again != block) __builtin_trap();
    return 0;
}
