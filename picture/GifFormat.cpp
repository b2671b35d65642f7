/*
 * Reads a GIF held in memory through giflib and returns its first frame, drawn on a canvas of the
 * screen's size and flattened on white. decodeGif walks the records in file order, remembering the
 * transparent index from control extensions until an image descriptor arrives. It then checks the
 * sizes, allocates the canvas and lets readFrame paint it line by line. Any giflib error before
 * the frame is complete gives up the whole picture.
 */
#include "picture/GifFormat.h"

#include "picture/RgbaImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace barcode {

namespace {

// Reading state that giflib reaches through UserData. It does not own the bytes, and position
// never exceeds size.
struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
    // Near the end fewer bytes are handed over than asked for, and the returned count tells giflib
    // so. A negative length counts as 0.
    const size_t count = std::min(wanted, input->size - input->position);
    std::memcpy(out, input->data + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Reads the frame whose descriptor was just read onto `canvas`, honouring interlacing.
bool readFrame(GifFileType* gif, int transparent, TRgbaImage& canvas) {
    const GifImageDesc& desc = gif->Image;
    // The frame's own palette goes before the one shared by the whole file; with neither, the
    // frame cannot be drawn.
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colours || !pictureSizeAllowed(desc.Width, desc.Height)) return false;
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    const auto paintRow = [&](int row) {
        // A frame may reach beyond the screen, so rows and columns are clipped one by one. The
        // 64-bit sums keep offset plus position from overflowing.
        const int64_t y = int64_t{desc.Top} + row;
        if (y < 0 || y >= canvas.height) return;
        for (int x = 0; x < desc.Width; ++x) {
            const int64_t cx = int64_t{desc.Left} + x;
            if (cx < 0 || cx >= canvas.width || line[static_cast<size_t>(x)] == transparent) continue;
            uint8_t* out = canvas.pixel(static_cast<int>(cx), static_cast<int>(y));
            const int index = line[static_cast<size_t>(x)];
            if (index >= colours->ColorCount) {
                out[0] = out[1] = out[2] = 0, out[3] = 255; // an index past the palette reads as black
                continue;
            }
            const GifColorType& colour = colours->Colors[index];
            out[0] = colour.Red, out[1] = colour.Green, out[2] = colour.Blue, out[3] = 255;
        }
    };
    if (desc.Interlace) {
        // Interlaced rows arrive in four passes. For height 10 the order is 0, 8, then 4, then 2,
        // 6, then 1, 3, 5, 7, 9.
        static constexpr int START[] = {0, 4, 2, 1}, STEP[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = START[pass]; row < desc.Height; row += STEP[pass]) {
                if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) return false;
                paintRow(row);
            }
    } else {
        for (int row = 0; row < desc.Height; ++row) {
            if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) return false;
            paintRow(row);
        }
    }
    return true;
}

} // namespace

std::optional<TBitmap> decodeGif(std::span<const uint8_t> data) {
    // Declared before `gif`, and so destroyed after it: the handle keeps a pointer to this object.
    MemoryInput input{data.data(), data.size(), 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, readFromMemory, &error));
    if (!gif) return std::nullopt;
    // Pixels are unsigned bytes, so -1 matches none and every pixel is painted.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return std::nullopt;
        if (type == TERMINATE_RECORD_TYPE) return std::nullopt; // no frame at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) return std::nullopt;
            // block[0] is the length and the data follow it; the control block needs four bytes. A
            // later control block before the frame replaces the transparent index of an earlier
            // one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
            }
            // The remaining sub-blocks must be read until giflib returns null, or the next record
            // would be looked for in the middle of this extension.
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) return std::nullopt;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK) return std::nullopt;
        // A zero screen size is taken from the frame, as viewers do.
        const int64_t width = gif->SWidth > 0 ? gif->SWidth : int64_t{gif->Image.Left} + gif->Image.Width;
        const int64_t height = gif->SHeight > 0 ? gif->SHeight : int64_t{gif->Image.Top} + gif->Image.Height;
        // A frame or a screen of more pixels than the file could code is refused before anything
        // is allocated: an LZW code of at least 3 bits stands for at most 4096 pixels.
        constexpr uint64_t MAX_PIXELS_PER_BYTE = 8 * 4096 / 3 + 1;
        // Frame and screen sizes are independent fields, so each is checked: the frame sets the
        // line buffer and the reading work, the screen sets the canvas.
        if (!codableIn(static_cast<uint64_t>(gif->Image.Width), static_cast<uint64_t>(gif->Image.Height), data.size(),
                       MAX_PIXELS_PER_BYTE) ||
            !codableIn(static_cast<uint64_t>(width), static_cast<uint64_t>(height), data.size(), MAX_PIXELS_PER_BYTE))
            return std::nullopt;
        auto canvas = TRgbaImage::create(width, height);
        if (!canvas) return std::nullopt;
        std::fill(canvas->rgba.begin(), canvas->rgba.end(), uint8_t{0}); // transparent until painted
        if (!readFrame(gif.get(), transparent, *canvas)) return std::nullopt;
        // Returning here ends the loop at the first frame; later records are not read.
        return flattenOnWhite(std::move(*canvas));
    }
}

} // namespace barcode
