#include "picture/JpegFormat.h"

#include "picture/JpegCoefficients.h"
#include "picture/RgbaImage.h"

#include "barcode/Model/GreyImage.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <optional>
#include <vector>

namespace barcode {

namespace {

struct ErrorHandler {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void failSilently(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->jump, 1); }

// Warnings are quiet, except that data ending early fails the picture.
void onMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->jump, 1);
}

void printNothing(j_common_ptr) {}

// The decompressor and its error handler, which must stay where they are while
// libjpeg holds pointers to them.
struct JpegDecoder {
    jpeg_decompress_struct info{};
    ErrorHandler errors{};
    bool created = false;
    // Destroyed after the decompressor, which may point into it.
    std::optional<TPackedCoefficients> packed;

    JpegDecoder() {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = failSilently;
        errors.base.emit_message = onMessage;
        errors.base.output_message = printNothing;
    }
    ~JpegDecoder() {
        if (created) jpeg_destroy_decompress(&info);
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
};

// libjpeg reports errors by jumping back here, so the two functions that call it
// hold nothing but plain values and pointers.

// The form rows come out of the decoder in.
enum class RowLayout {
    Bgr,  // blue, green, red
    Bgrx, // blue, green, red and an unused byte
    Grey, // one grey level (only for pictures stored in grey)
    Ink   // cyan, magenta, yellow, black
};

// `colour` is how colour pictures are to be given: Bgr, or Bgrx with grey pictures in Grey. With
// `packCoefficients`, the coefficients of a large picture coded in several scans are kept packed.
bool startDecoding(JpegDecoder* decoder, const uint8_t* data, size_t size, RowLayout colour, bool packCoefficients,
                   RowLayout* layout) {
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->errors.jump)) return false;
    jpeg_create_decompress(info);
    decoder->created = true;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
    if (!pictureSizeAllowed(info->image_width, info->image_height)) return false;
    // Huffman coding spends at least a bit on each 8 x 8 block (512 pixels a byte; a blank 12 MP
    // page holds some 250): a picture far larger than its file is mostly missing, and is refused
    // before its rows are decoded. Eight times that bound leaves room for a file cut short.
    constexpr uint64_t MAX_PIXELS_PER_BYTE = 4096;
    if (!codableIn(info->image_width, info->image_height, size, MAX_PIXELS_PER_BYTE)) return false;
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
        *layout = RowLayout::Ink;
        info->out_color_space = JCS_CMYK;
    } else if (colour == RowLayout::Bgrx && info->jpeg_color_space == JCS_GRAYSCALE) {
        // A grey level v spread to blue, green and red weighs back to exactly v.
        *layout = RowLayout::Grey;
        info->out_color_space = JCS_GRAYSCALE;
    } else {
        *layout = colour;
        info->out_color_space = colour == RowLayout::Bgrx ? JCS_EXT_BGRX : JCS_EXT_BGR;
    }
    // libjpeg keeps 128 bytes for each block of each component; below a few megabytes that costs
    // less than packing it row by row.
    constexpr uint64_t PACK_FROM_BYTES = uint64_t{8} << 20;
    const uint64_t coefficientBytes =
        uint64_t{info->image_width} * info->image_height * static_cast<uint64_t>(std::max(info->num_components, 0)) * 2;
    if (packCoefficients && coefficientBytes >= PACK_FROM_BYTES) decoder->packed.emplace(info);
    jpeg_start_decompress(info);
    const int components = *layout == RowLayout::Bgr ? 3 : *layout == RowLayout::Grey ? 1 : 4;
    return info->output_components == components && info->output_width == info->image_width &&
           info->output_height == info->image_height;
}

uint8_t inkToLight(int cyan, int black) { return static_cast<uint8_t>((cyan * black + 127) / 255); }

// Reads every row into `target.row(y)` and hands it to `target.done(y)`; ink rows pass through
// `inkRow` first and land in the target as blue, green, red.
template <class Target>
bool readRows(JpegDecoder* decoder, uint8_t* inkRow, Target* target) {
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->errors.jump)) return false;
    // Adobe's writers store ink values inverted.
    const bool inverted = info->saw_Adobe_marker;
    while (info->output_scanline < info->output_height) {
        const JDIMENSION line = info->output_scanline;
        uint8_t* out = target->row(line);
        JSAMPROW row = inkRow ? inkRow : out;
        if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
        if (inkRow) {
            for (size_t x = 0; x < info->output_width; ++x) {
                const uint8_t* ink = inkRow + 4 * x;
                const int c = inverted ? ink[0] : 255 - ink[0], m = inverted ? ink[1] : 255 - ink[1],
                          y = inverted ? ink[2] : 255 - ink[2], k = inverted ? ink[3] : 255 - ink[3];
                out[3 * x] = inkToLight(y, k), out[3 * x + 1] = inkToLight(m, k), out[3 * x + 2] = inkToLight(c, k);
            }
        }
        target->done(line);
    }
    return true;
}

// Rows land in the bitmap itself.
struct BitmapTarget {
    TBitmap* bitmap;
    uint8_t* row(JDIMENSION y) { return bitmap->scanLine(static_cast<int>(y)); }
    void done(JDIMENSION) {}
};

// Rows are kept as grey levels: grey rows land in the image itself, colour rows pass through
// one row of colour (blue, green, red and an unused byte; ink rows as blue, green, red).
struct GreyTarget {
    RowLayout layout;
    TGreyImage* image;
    std::vector<uint8_t> colourRow;

    uint8_t* row(JDIMENSION) {
        if (layout != RowLayout::Grey) return colourRow.data();
        image->pixels.resize(image->pixels.size() + static_cast<size_t>(image->width));
        return image->pixels.data() + image->pixels.size() - static_cast<size_t>(image->width);
    }
    void done(JDIMENSION) {
        const size_t width = static_cast<size_t>(image->width);
        if (layout == RowLayout::Bgrx) appendGreyOfBgrx(image->pixels, colourRow.data(), width);
        if (layout == RowLayout::Ink) appendGreyOfBgr(image->pixels, colourRow.data(), width);
    }
};

std::vector<uint8_t> inkRowFor(const JpegDecoder& decoder, RowLayout layout) {
    return std::vector<uint8_t>(layout == RowLayout::Ink ? size_t{decoder.info.output_width} * 4 : 0);
}

bool isJpeg(std::span<const uint8_t> data) { return data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8; }

} // namespace

std::optional<TBitmap> decodeJpeg(std::span<const uint8_t> data) {
    if (!isJpeg(data)) return std::nullopt;
    JpegDecoder decoder;
    RowLayout layout = RowLayout::Bgr;
    if (!startDecoding(&decoder, data.data(), data.size(), RowLayout::Bgr, false, &layout)) return std::nullopt;
    TBitmap bitmap(static_cast<int>(decoder.info.output_width), static_cast<int>(decoder.info.output_height));
    std::vector<uint8_t> inkRow = inkRowFor(decoder, layout);
    BitmapTarget target{&bitmap};
    if (!readRows(&decoder, inkRow.empty() ? nullptr : inkRow.data(), &target)) return std::nullopt;
    return bitmap;
}

std::optional<TGreyImage> decodeJpegGrey(std::span<const uint8_t> data) {
    if (!isJpeg(data)) return std::nullopt;
    JpegDecoder decoder;
    RowLayout layout = RowLayout::Bgrx;
    if (!startDecoding(&decoder, data.data(), data.size(), RowLayout::Bgrx, true, &layout)) return std::nullopt;
    TGreyImage image;
    image.width = static_cast<int>(decoder.info.output_width);
    image.height = static_cast<int>(decoder.info.output_height);
    reserveGreyPixels(image.pixels, static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    std::vector<uint8_t> inkRow = inkRowFor(decoder, layout);
    GreyTarget target{layout, &image,
                      std::vector<uint8_t>(layout == RowLayout::Grey ? 0 : static_cast<size_t>(image.width) * 4)};
    if (!readRows(&decoder, inkRow.empty() ? nullptr : inkRow.data(), &target)) return std::nullopt;
    return image;
}

} // namespace barcode
