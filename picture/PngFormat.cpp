#include "picture/PngFormat.h"

#include "picture/RgbaImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <utility>
#include <vector>

namespace barcode {

namespace {

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (input->size - input->position < length) png_error(png, "unexpected end of data");
    std::memcpy(out, input->data + input->position, length);
    input->position += length;
}

[[noreturn]] void failSilently(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

// Owns libpng's read structures.
class PngReadStruct {
public:
    PngReadStruct() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failSilently, ignoreWarning);
        if (png) info = png_create_info_struct(png);
    }
    ~PngReadStruct() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// The largest ancillary chunk read into memory; libpng builds configured with limits use the same.
constexpr png_alloc_size_t MAX_CHUNK_BYTES = png_alloc_size_t{8} << 20;

// libpng reports errors by jumping back here, so the two functions that call it
// hold nothing but plain values and pointers.

// Reads the header and asks for 8-bit red, green, blue, alpha rows.
bool readHeader(png_structp png, png_infop info, MemoryInput* input, uint32_t* width, uint32_t* height,
                bool* interlaced) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, input, readFromMemory);
    png_set_user_limits(png, static_cast<uint32_t>(MAX_PICTURE_SIDE), static_cast<uint32_t>(MAX_PICTURE_SIDE));
    // Chunks that do not change the pixels and that libpng would read whole into memory (texts, an
    // ICC profile, a suggested palette, Exif) are skipped unread: a text chunk may say it is
    // gigabytes long. The other chunks are limited in size.
    static constexpr png_byte SKIPPED[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, SKIPPED, 6);
    png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
    png_read_info(png, info);
    if (!pictureSizeAllowed(png_get_image_width(png, info), png_get_image_height(png, info))) return false;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    *interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(png_get_image_width(png, info)) * 4) return false;
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return true;
}

bool readRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

// Reads the rows of a picture stored without interlacing one at a time through `rowBuffer`,
// keeping only their grey levels.
bool readGreyRows(png_structp png, png_bytep rowBuffer, uint32_t width, uint32_t height, std::vector<uint8_t>* grey) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (uint32_t y = 0; y < height; ++y) {
        png_read_row(png, rowBuffer, nullptr);
        appendGreyOnWhite(*grey, rowBuffer, width, false);
    }
    return true;
}

// Reads the header; false when the picture is not one to decode.
bool start(PngReadStruct& reader, MemoryInput* input, uint32_t* width, uint32_t* height, bool* interlaced) {
    if (input->size < 8 || png_sig_cmp(input->data, 0, 8) != 0) return false;
    if (!reader.png || !reader.info) return false;
    return readHeader(reader.png, reader.info, input, width, height, interlaced);
}

std::optional<TRgbaImage> readImage(PngReadStruct& reader, uint32_t width, uint32_t height) {
    auto image = TRgbaImage::create(width, height);
    if (!image) return std::nullopt;
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = image->row(static_cast<int>(y));
    if (!readRows(reader.png, rows.data())) return std::nullopt;
    return image;
}

} // namespace

std::optional<TBitmap> decodePng(std::span<const uint8_t> data) {
    PngReadStruct reader;
    MemoryInput input{data.data(), data.size(), 0};
    uint32_t width = 0, height = 0;
    bool interlaced = false;
    if (!start(reader, &input, &width, &height, &interlaced)) return std::nullopt;
    auto image = readImage(reader, width, height);
    if (!image) return std::nullopt;
    return flattenOnWhite(std::move(*image));
}

std::optional<TGreyImage> decodePngGrey(std::span<const uint8_t> data) {
    PngReadStruct reader;
    MemoryInput input{data.data(), data.size(), 0};
    uint32_t width = 0, height = 0;
    bool interlaced = false;
    if (!start(reader, &input, &width, &height, &interlaced)) return std::nullopt;
    if (interlaced) {
        // Every pass adds pixels all over the picture, so it is read whole.
        auto image = readImage(reader, width, height);
        if (!image) return std::nullopt;
        return greyOnWhite(std::move(*image));
    }
    TGreyImage grey;
    grey.width = static_cast<int>(width);
    grey.height = static_cast<int>(height);
    reserveGreyPixels(grey.pixels, static_cast<size_t>(width) * height);
    std::vector<uint8_t> rowBuffer(static_cast<size_t>(width) * 4);
    if (!readGreyRows(reader.png, rowBuffer.data(), width, height, &grey.pixels)) return std::nullopt;
    return grey;
}

} // namespace barcode
