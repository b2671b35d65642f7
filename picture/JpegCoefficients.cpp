#include "picture/JpegCoefficients.h"

#include <jerror.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace barcode {

namespace {

constexpr size_t MASK_BYTES = sizeof(uint64_t);
constexpr size_t BLOCK_COEFFICIENTS = DCTSIZE2;
static_assert(BLOCK_COEFFICIENTS == 64, "a block's mask holds one bit per coefficient");

// Bit k set when coefficient k of the block is not zero.
uint64_t nonZeroMask(const JCOEF* block) {
#if defined(__SSE2__)
    static_assert(sizeof(JCOEF) == 2);
    uint64_t zero = 0;
    const __m128i nothing = _mm_setzero_si128();
    for (size_t k = 0; k < BLOCK_COEFFICIENTS; k += 16) {
        __m128i low, high;
        std::memcpy(&low, block + k, sizeof low);
        std::memcpy(&high, block + k + 8, sizeof high);
        const __m128i bytes = _mm_packs_epi16(_mm_cmpeq_epi16(low, nothing), _mm_cmpeq_epi16(high, nothing));
        zero |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(bytes))} << k;
    }
    return ~zero;
#else
    uint64_t mask = 0;
    for (size_t k = 0; k < BLOCK_COEFFICIENTS; ++k) mask |= uint64_t{block[k] != 0} << k;
    return mask;
#endif
}

} // namespace

void packBlockRow(const JBLOCK* blocks, size_t count, std::vector<uint8_t>& packed) {
    // Packed in place of the previous content; a row of zero blocks packs to nothing.
    size_t size = 0;
    bool anyNonZero = false;
    // First the size, so the row's storage is allocated once at its exact size.
    for (size_t b = 0; b < count; ++b) {
        const uint64_t mask = nonZeroMask(blocks[b]);
        anyNonZero = anyNonZero || mask != 0;
        size += MASK_BYTES + sizeof(JCOEF) * static_cast<size_t>(std::popcount(mask));
    }
    if (!anyNonZero) {
        std::vector<uint8_t>().swap(packed);
        return;
    }
    if (packed.capacity() > 2 * size) std::vector<uint8_t>().swap(packed);
    packed.resize(size);
    uint8_t* out = packed.data();
    for (size_t b = 0; b < count; ++b) {
        uint64_t mask = nonZeroMask(blocks[b]);
        std::memcpy(out, &mask, MASK_BYTES);
        out += MASK_BYTES;
        const JCOEF* block = blocks[b];
        while (mask) {
            std::memcpy(out, block + std::countr_zero(mask), sizeof(JCOEF));
            out += sizeof(JCOEF);
            mask &= mask - 1;
        }
    }
}

bool unpackBlockRow(const std::vector<uint8_t>& packed, JBLOCK* blocks, size_t count) {
    std::memset(static_cast<void*>(blocks), 0, count * sizeof(JBLOCK));
    if (packed.empty()) return true;
    const uint8_t* in = packed.data();
    const uint8_t* end = in + packed.size();
    for (size_t b = 0; b < count; ++b) {
        uint64_t mask = 0;
        if (static_cast<size_t>(end - in) < MASK_BYTES) return false;
        std::memcpy(&mask, in, MASK_BYTES);
        in += MASK_BYTES;
        if (static_cast<size_t>(end - in) < sizeof(JCOEF) * static_cast<size_t>(std::popcount(mask))) return false;
        JCOEF* block = blocks[b];
        while (mask) {
            std::memcpy(block + std::countr_zero(mask), in, sizeof(JCOEF));
            in += sizeof(JCOEF);
            mask &= mask - 1;
        }
    }
    return in == end;
}

// One array: every row packed, and a window of at most `maxAccess` consecutive rows unpacked, row r
// in slot r % maxAccess, so that rows staying in the window as it moves stay where they are.
class TPackedCoefficients::TArray {
public:
    TArray(JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess)
        : FBlocksPerRow(blocksPerRow), FRows(rows), FMaxAccess(maxAccess), FPacked(rows),
          FWindow(size_t{blocksPerRow} * maxAccess), FPointers(maxAccess), FDirty(maxAccess) {}

    // The rows [start, start + count) as libjpeg wants them; null when they are out of range.
    JBLOCKARRAY access(JDIMENSION start, JDIMENSION count, bool writable) {
        if (count == 0 || count > FMaxAccess || start > FRows || count > FRows - start) return nullptr;
        // Rows are released only once read back past, and never wanted again.
        if (start < FReleasedBelow) return nullptr;
        // libjpeg's smoothing of the first rows reads one row group past the rows it asks for, so the
        // window holds as many rows as it may, from the first one asked for.
        const JDIMENSION end = FRows - start < FMaxAccess ? FRows : start + FMaxAccess;
        // Rows leaving the window are packed first: an entering row may take a leaving row's slot.
        for (JDIMENSION row = FFirst; row < FFirst + FCount; ++row) {
            if (row >= start && row < end) continue;
            const size_t slot = row % FMaxAccess;
            if (FDirty[slot]) packBlockRow(rowIn(slot), FBlocksPerRow, FPacked[row]);
            FDirty[slot] = false;
        }
        for (JDIMENSION row = start; row < end; ++row) {
            if (row >= FFirst && row < FFirst + FCount) continue;
            if (!unpackBlockRow(FPacked[row], rowIn(row % FMaxAccess), FBlocksPerRow)) return nullptr;
        }
        FFirst = start;
        FCount = end - start;
        for (JDIMENSION i = 0; i < FCount; ++i) {
            const size_t slot = (start + i) % FMaxAccess;
            FPointers[i] = rowIn(slot);
            if (writable && i < count) FDirty[slot] = true;
        }
        if (!writable) {
            // Reading starts once every coefficient has been decoded, and goes from the top down.
            for (JDIMENSION row = FReleasedBelow; row < start; ++row) std::vector<uint8_t>().swap(FPacked[row]);
            FReleasedBelow = start;
        }
        return FPointers.data();
    }

private:
    JBLOCKROW rowIn(size_t slot) { return FWindow.data() + slot * FBlocksPerRow; }

    JDIMENSION FBlocksPerRow;
    JDIMENSION FRows;
    JDIMENSION FMaxAccess;
    std::vector<std::vector<uint8_t>> FPacked;
    std::vector<JBLOCK> FWindow;
    std::vector<JBLOCKROW> FPointers;
    std::vector<bool> FDirty;
    JDIMENSION FFirst = 0;
    JDIMENSION FCount = 0;
    JDIMENSION FReleasedBelow = 0;
};

namespace {

// Reports to libjpeg's error handler, which does not return. Called where no object waits for
// its destructor, as the handler may jump past the caller.
[[noreturn]] void failWith(j_common_ptr info, int code) {
    info->err->msg_code = code;
    (*info->err->error_exit)(info);
    std::abort(); // error_exit never returns
}

} // namespace

TPackedCoefficients::TPackedCoefficients(jpeg_decompress_struct* info) {
    info->client_data = this;
    info->mem->request_virt_barray = requestArray;
    info->mem->access_virt_barray = accessArray;
}

TPackedCoefficients::~TPackedCoefficients() = default;

jvirt_barray_ptr TPackedCoefficients::requestArray(j_common_ptr info, int, boolean, JDIMENSION blocksPerRow,
                                                   JDIMENSION rows, JDIMENSION maxAccess) {
    auto* self = static_cast<TPackedCoefficients*>(info->client_data);
    TArray* array = nullptr;
    if (blocksPerRow > 0 && rows > 0 && maxAccess > 0) {
        try {
            self->FArrays.push_back(std::make_unique<TArray>(blocksPerRow, rows, maxAccess));
            array = self->FArrays.back().get();
        } catch (...) {
            array = nullptr;
        }
    }
    if (!array) failWith(info, JERR_OUT_OF_MEMORY);
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

JBLOCKARRAY TPackedCoefficients::accessArray(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start,
                                             JDIMENSION count, boolean writable) {
    JBLOCKARRAY rows = nullptr;
    try {
        rows = reinterpret_cast<TArray*>(array)->access(start, count, writable != FALSE);
    } catch (...) {
        rows = nullptr;
    }
    if (!rows) failWith(info, JERR_BAD_VIRTUAL_ACCESS);
    return rows;
}

} // namespace barcode
