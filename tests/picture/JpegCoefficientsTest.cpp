#include "picture/JpegCoefficients.h"
#include "picture/JpegFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace barcode::test {
namespace {

// Rows of blocks come back exactly as packed: zero rows, the extreme values, every coefficient of
// a block set, lone coefficients at either end of a block, and a row of one block.
TEST(JpegCoefficients, PackedRowsUnpackToTheSameBlocks) {
    constexpr JCOEF LOW = std::numeric_limits<JCOEF>::min(), HIGH = std::numeric_limits<JCOEF>::max();
    std::vector<JBLOCK> full(3);
    for (int k = 0; k < DCTSIZE2; ++k) full[1][k] = static_cast<JCOEF>(k % 2 ? -k - 1 : k + 1);
    full[0][0] = LOW, full[2][DCTSIZE2 - 1] = HIGH, full[0][DCTSIZE2 - 1] = -1;
    std::vector<JBLOCK> single(1);
    single[0][5] = 7;
    for (const std::vector<JBLOCK>* row : {&full, &single}) {
        std::vector<uint8_t> packed;
        packBlockRow(row->data(), row->size(), packed);
        std::vector<JBLOCK> back(row->size());
        for (JBLOCK& block : back) block[3] = 99; // stale content must be cleared
        ASSERT_TRUE(unpackBlockRow(packed, back.data(), back.size()));
        for (size_t b = 0; b < row->size(); ++b)
            for (int k = 0; k < DCTSIZE2; ++k) EXPECT_EQ(back[b][k], (*row)[b][k]) << b << ' ' << k;
    }

    // A row of zero blocks takes no room, and whatever the row held before is dropped.
    std::vector<uint8_t> packed;
    packBlockRow(full.data(), full.size(), packed);
    std::vector<JBLOCK> zero(3);
    packBlockRow(zero.data(), zero.size(), packed);
    EXPECT_TRUE(packed.empty());
    std::vector<JBLOCK> back(3);
    back[1][0] = 5;
    ASSERT_TRUE(unpackBlockRow(packed, back.data(), back.size()));
    EXPECT_EQ(back[1][0], 0);
}

// A packed row that does not hold exactly the blocks asked for is refused: cut short, with bytes
// left over, or read as a longer row.
TEST(JpegCoefficients, RefusesRowsOfAnotherLength) {
    std::vector<JBLOCK> row(2);
    row[0][0] = 1, row[1][10] = 2;
    std::vector<uint8_t> packed;
    packBlockRow(row.data(), row.size(), packed);
    std::vector<JBLOCK> back(3);
    EXPECT_TRUE(unpackBlockRow(packed, back.data(), 2));
    EXPECT_FALSE(unpackBlockRow(packed, back.data(), 1));
    EXPECT_FALSE(unpackBlockRow(packed, back.data(), 3));
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 1);
    EXPECT_FALSE(unpackBlockRow(cut, back.data(), 2));
}

// A colour picture encoded in memory, progressive or in one scan; the same quantised
// coefficients either way, so both must decode to the same pixels.
std::vector<uint8_t> encodeJpeg(int width, int height, bool progressive) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            // Bars, a gradient and speckle, so that every scan carries coefficients.
            p[0] = static_cast<uint8_t>((x / 7 + y / 11) % 2 ? 230 : 20);
            p[1] = static_cast<uint8_t>(x * 255 / width);
            p[2] = static_cast<uint8_t>((x * 31 + y * 17) % 97 + (y * 255 / height) / 2);
        }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(info.next_scanline) * static_cast<size_t>(width) * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> data(out, out + size);
    std::free(out);
    return data;
}

// Small progressive pictures keep libjpeg's own coefficient buffers and large ones are packed
// row by row: both decode exactly as the same picture coded in one scan.
TEST(JpegCoefficients, ProgressivePicturesDecodeAsSequentialOnes) {
    for (const auto& [width, height] : {std::pair{320, 240}, std::pair{1800, 1200}}) {
        const auto progressive = decodeJpegGrey(encodeJpeg(width, height, true));
        const auto sequential = decodeJpegGrey(encodeJpeg(width, height, false));
        ASSERT_TRUE(progressive && sequential) << width;
        EXPECT_EQ(progressive->width, width);
        EXPECT_EQ(progressive->height, height);
        EXPECT_TRUE(progressive->pixels == sequential->pixels) << width;
    }
}

} // namespace
} // namespace barcode::test
