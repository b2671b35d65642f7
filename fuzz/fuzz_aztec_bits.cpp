// Aztec decoding from corrected data bits and from small module grids. First byte: even, the
// rest of the input is a bit stream (eight bits a byte, most significant first) for decodeBits;
// odd, a symbol: a byte of kind and layers (bit 0 compact, the rest the layer count), two bytes
// of data codewords, then the modules row by row (eight a byte; missing ones are light).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "barcode/Aztec/AztecDecoder.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    barcode::fuzz::TFuzzInput input(data, size);
    const uint8_t kind = input.byte();
    if ((kind & 1) == 0) {
        std::vector<uint8_t> bits;
        for (const uint8_t byte : input.rest())
            for (int b = 7; b >= 0; --b) bits.push_back(static_cast<uint8_t>(byte >> b & 1));
        (void)barcode::aztec::decodeBits(bits);
        return 0;
    }
    const uint8_t shape = input.byte();
    const bool compact = (shape & 1) != 0;
    // Up to 12 full-range layers keeps each run short; every codeword size is among them.
    const int layers = 1 + (shape >> 1) % (compact ? 4 : 12);
    const int dataCodewords = input.word();
    const int side = barcode::aztec::symbolSide(compact, layers);
    barcode::aztec::TAztecSymbol symbol{barcode::TBitMatrix(side), compact, layers, dataCodewords};
    const auto modules = input.rest();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const size_t n = static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x);
            if (n / 8 < modules.size()) symbol.bits.setBit(x, y, (modules[n / 8] >> (7 - n % 8) & 1) != 0);
        }
    (void)barcode::aztec::decodeSymbol(symbol);
    return 0;
}
