#pragma once
// Progressive JPEG pictures are decoded scan after scan into the coefficients of the whole
// picture, which libjpeg keeps as 128 bytes per 8 x 8 block: 37 MB for a 12-megapixel colour
// photo, three times its grey levels. Most of those coefficients are zero, so here they are kept
// packed, row of blocks by row of blocks, and only the few rows libjpeg works on at a time are
// unpacked. libjpeg decodes exactly as before: it only sees its rows through its own memory
// manager's methods, which a decoder replaces with these.

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace barcode {

// One row of blocks as a mask of the non-zero coefficients of each block followed by their values.
void packBlockRow(const JBLOCK* blocks, size_t count, std::vector<uint8_t>& packed);
// Fills `count` blocks from a row packed by packBlockRow (all zero when `packed` is empty); false
// when `packed` does not hold exactly `count` blocks.
bool unpackBlockRow(const std::vector<uint8_t>& packed, JBLOCK* blocks, size_t count);

// Serves the block arrays libjpeg asks `info` for from packed rows. Install before
// jpeg_start_decompress; the object must outlive the decompressor's use of those arrays. Once a
// row has been read back past (libjpeg writes every coefficient before it first reads any, and
// then reads the rows from the top down), its packed form is released.
class TPackedCoefficients {
public:
    explicit TPackedCoefficients(jpeg_decompress_struct* info);
    TPackedCoefficients(const TPackedCoefficients&) = delete;
    TPackedCoefficients& operator=(const TPackedCoefficients&) = delete;
    ~TPackedCoefficients();

    class TArray;

private:
    static jvirt_barray_ptr requestArray(j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                         JDIMENSION rows, JDIMENSION maxAccess);
    static JBLOCKARRAY accessArray(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION count,
                                   boolean writable);

    std::vector<std::unique_ptr<TArray>> FArrays;
};

} // namespace barcode
