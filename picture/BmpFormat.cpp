/*
 * Turns the bytes of a bitmap, either a whole .bmp file or the form stored in icons, into an RGBA
 * canvas that is then flattened on white or made grey. Both routes parse the header first, then
 * settle where the palette ends and the pixels begin, and meet in decodeDib. That function does
 * the bounds checks for the palette and the uncompressed rows, so their readers index without
 * checking; the run-length reader checks its input as it goes. Offsets count from the start of the
 * bitmap header, except the pixel offset stored in a .bmp, which counts from the start of the
 * file. Input that fails a check gives nullopt, not a partial picture.
 */
#include "picture/BmpFormat.h"

#include "picture/RgbaImage.h"

#include <array>
#include <bit>
#include <utility>

namespace barcode {

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;

// Low byte first: 0x34 0x12 reads as 0x1234. Like readU32, it does not check the offset, so the
// caller must know that the bytes exist.
uint16_t readU16(std::span<const uint8_t> data, size_t offset) {
    return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

uint32_t readU32(std::span<const uint8_t> data, size_t offset) {
    // The casts come before the shifts so that a top byte of 0x80 or more stays out of the sign
    // bit of a promoted int.
    return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8) |
           (static_cast<uint32_t>(data[offset + 2]) << 16) | (static_cast<uint32_t>(data[offset + 3]) << 24);
}

int32_t readI32(std::span<const uint8_t> data, size_t offset) { return static_cast<int32_t>(readU32(data, offset)); }

// Sizes are 64-bit although the file holds at most 32 bits: negating the lowest height and
// multiplying width by depth then cannot overflow.
struct DibHeader {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0; // always positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    // Stay zero unless the compression is one of the two mask kinds; decodeRows fills in the
    // defaults for BI_RGB.
    std::array<uint32_t, 4> masks{}; // red, green, blue, alpha
    size_t paletteOffset = 0;        // from the start of the header
    size_t paletteEntrySize = 4;
};

// Accepts a header only when its size, depth and compression fit together. On success
// paletteOffset lies within `dib`, and the depth is one the pixel readers handle.
std::optional<DibHeader> parseDibHeader(std::span<const uint8_t> dib) {
    if (dib.size() < 4) return std::nullopt;
    DibHeader h;
    h.headerSize = readU32(dib, 0);
    int64_t signedHeight = 0;
    if (h.headerSize == CORE_HEADER_SIZE) {
        if (dib.size() < CORE_HEADER_SIZE) return std::nullopt;
        // The core header stores unsigned 16-bit sizes, so such a picture is never top-down. Its
        // compression stays BI_RGB and its palette entries take three bytes, not four.
        h.width = readU16(dib, 4);
        signedHeight = readU16(dib, 6);
        h.bitCount = readU16(dib, 10);
        h.paletteEntrySize = 3;
        h.paletteOffset = CORE_HEADER_SIZE;
    } else if (h.headerSize == 40 || h.headerSize == 52 || h.headerSize == 56 || h.headerSize == 108 ||
               h.headerSize == 124) {
        // Covers every fixed field read below, the last of which ends at byte 36, and any masks
        // that sit inside a longer header.
        if (dib.size() < h.headerSize) return std::nullopt;
        h.width = readI32(dib, 4);
        signedHeight = readI32(dib, 8);
        h.bitCount = readU16(dib, 14);
        h.compression = readU32(dib, 16);
        h.colorsUsed = readU32(dib, 32);
        h.paletteOffset = h.headerSize;
        if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
            // The masks follow a plain info header, or sit inside a longer one.
            size_t maskCount = h.compression == BI_ALPHABITFIELDS || h.headerSize >= 56 ? 4 : 3;
            if (h.headerSize == 40) {
                // Masks after a plain header push the palette back: three masks move it from 40 to
                // 52, four to 56.
                h.paletteOffset += maskCount * 4;
                if (dib.size() < h.paletteOffset) return std::nullopt;
            } else if (maskCount * 4 > h.headerSize - 40) {
                // A 52-byte header has room for 12 bytes of masks, so a request for four is cut to
                // three and the alpha mask stays zero.
                maskCount = (h.headerSize - 40) / 4;
            }
            for (size_t i = 0; i < maskCount; ++i) h.masks[i] = readU32(dib, 40 + 4 * i);
        }
    } else {
        return std::nullopt;
    }
    // The sign carries only the row order: -480 becomes height 480 with topDown set.
    h.topDown = signedHeight < 0;
    h.height = signedHeight < 0 ? -signedHeight : signedHeight;

    // Later code relies on these pairs: palette indexes stay below 256 because indexed depths end
    // at 8, and the masked pixels are two or four bytes wide.
    switch (h.compression) {
    case BI_RGB:
        if (h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 &&
            h.bitCount != 24 && h.bitCount != 32)
            return std::nullopt;
        break;
    case BI_RLE8:
        if (h.bitCount != 8) return std::nullopt;
        break;
    case BI_RLE4:
        if (h.bitCount != 4) return std::nullopt;
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (h.bitCount != 16 && h.bitCount != 32) return std::nullopt;
        break;
    default: return std::nullopt;
    }
    // Comes before any stride or allocation is worked out from the sizes. For an icon the height
    // tested here still counts the mask rows too.
    if (!pictureSizeAllowed(h.width, h.height)) return std::nullopt;
    return h;
}

// One channel of a packed pixel: its mask, where it starts and its largest value.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    // 64 bits wide so that value * 255 in extract cannot overflow, even with a mask covering all
    // 32 bits.
    uint64_t maximum = 0;

    // A zero mask is handled apart because countr_zero would give 32, an undefined shift for a
    // 32-bit value. `maximum` uses `shift`, so the fields must stay declared in this order. Mask
    // 0x03E0 gives shift 5 and maximum 31.
    explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), maximum(m ? m >> shift : 0) {}

    uint8_t extract(uint32_t pixel) const {
        if (maximum == 0) return 0;
        const uint64_t value = (pixel & mask) >> shift;
        // Scales to 0..255, rounding to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The value
        // never exceeds maximum, so the result fits a byte.
        return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
    }
};

using Palette = std::array<std::array<uint8_t, 3>, 256>; // red, green, blue

size_t paletteEntriesOf(const DibHeader& h) {
    if (h.bitCount > 8) return 0;
    const size_t full = size_t{1} << h.bitCount;
    // A count of 0 means the full palette, and larger counts are cut to it: at 4 bits, 0 and 20
    // both give 16, while 10 stays 10.
    return h.colorsUsed == 0 || h.colorsUsed > full ? full : h.colorsUsed;
}

// Entries that lie outside the stored palette stay black.
Palette readPalette(std::span<const uint8_t> dib, const DibHeader& h, size_t entries) {
    Palette palette{};
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = h.paletteOffset + i * h.paletteEntrySize;
        // Entries are stored blue, green, red; a fourth byte, where present, is ignored. decodeDib
        // has already checked that all entries lie inside `dib`.
        palette[i] = {dib[at + 2], dib[at + 1], dib[at]};
    }
    return palette;
}

// Rows are padded to whole groups of four bytes: 10 pixels of 24 bits take 30 bytes, and (240 +
// 31) / 32 * 4 gives 32.
int64_t rowStride(const DibHeader& h) { return (h.width * h.bitCount + 31) / 32 * 4; }

// Bottom-up pictures store their last row first: with height 3, stored row 0 lands on row 2.
int destinationRow(const DibHeader& h, int64_t storedRow) {
    return static_cast<int>(h.topDown ? storedRow : h.height - 1 - storedRow);
}

void putColour(uint8_t* pixel, const std::array<uint8_t, 3>& colour) {
    pixel[0] = colour[0], pixel[1] = colour[1], pixel[2] = colour[2], pixel[3] = 255;
}

// Uncompressed pixels; `pixels` holds at least stride * height bytes.
void decodeRows(std::span<const uint8_t> pixels, const DibHeader& h, const Palette& palette, bool alphaInFourthByte,
                TRgbaImage& image) {
    std::array<uint32_t, 4> masks = h.masks;
    // Without explicit masks, 16-bit pixels hold five bits a channel. The 32-bit default reads the
    // fourth byte as alpha only for icons; the other depths do not use the masks.
    if (h.compression == BI_RGB) {
        if (h.bitCount == 16)
            masks = {0x7C00, 0x03E0, 0x001F, 0};
        else
            masks = {0x00FF0000, 0x0000FF00, 0x000000FF, alphaInFourthByte ? 0xFF000000u : 0u};
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const size_t stride = static_cast<size_t>(rowStride(h));
    for (int64_t row = 0; row < h.height; ++row) {
        const uint8_t* src = pixels.data() + static_cast<size_t>(row) * stride;
        uint8_t* out = image.row(destinationRow(h, row));
        for (int64_t x = 0; x < h.width; ++x, out += 4) {
            switch (h.bitCount) {
            case 1:
            case 2:
            case 4:
            case 8: {
                const int64_t bit = x * h.bitCount;
                // The leftmost pixel sits in the highest bits. At 2 bits, x = 5 starts at bit 10,
                // which is byte 1 with shift 8 - 2 - 2 = 4.
                const int shift = 8 - h.bitCount - static_cast<int>(bit % 8);
                const int index = (src[bit / 8] >> shift) & ((1 << h.bitCount) - 1);
                putColour(out, palette[static_cast<size_t>(index)]);
                break;
            }
            case 24: out[0] = src[3 * x + 2], out[1] = src[3 * x + 1], out[2] = src[3 * x], out[3] = 255; break;
            default: {
                const uint8_t* p = src + x * (h.bitCount / 8);
                const uint32_t value =
                    h.bitCount == 16 ? static_cast<uint32_t>(p[0] | (p[1] << 8))
                                     : static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
                out[0] = red.extract(value), out[1] = green.extract(value), out[2] = blue.extract(value);
                // Without an alpha mask extract would return 0, making the whole picture
                // transparent, hence the fixed 255.
                out[3] = alpha.maximum ? alpha.extract(value) : 255;
            }
            }
        }
    }
}

// Run-length coded 8- or 4-bit pixels. Pixels that no run reaches keep palette entry 0.
// Runs that go past the row or the picture are clipped. Fails when the data ends
// before the picture is complete.
bool decodeRunLength(std::span<const uint8_t> data, const DibHeader& h, const Palette& palette, TRgbaImage& image) {
    // Done first because skips, short lines and an early end of the bitmap leave pixels that
    // nothing below writes.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) putColour(image.pixel(x, y), palette[0]);
    const bool fourBit = h.compression == BI_RLE4;
    int64_t x = 0, row = 0;
    size_t pos = 0;
    auto put = [&](int index) {
        if (x < h.width && row < h.height)
            putColour(image.pixel(static_cast<int>(x), destinationRow(h, row)), palette[static_cast<size_t>(index)]);
        // Moves on even when the pixel was clipped, so the rest of a long run falls off the right
        // edge and does not wrap to the next row.
        ++x;
    };
    while (row < h.height) {
        // `pos` never passes the end of the data, so this subtraction cannot wrap; adding to `pos`
        // only after a check keeps it so.
        if (data.size() - pos < 2) return false;
        const int count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // A 4-bit run alternates two pixels, high half first: count 5 with value 0x12 draws 1,
            // 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(fourBit ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // move right and up
            if (data.size() - pos < 2) return false;
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
            break;
        default: { // literal pixels, padded to an even number of bytes
            // Here value is a pixel count of 3 or more. Five 4-bit pixels take 3 bytes, padded to
            // 4; `pos` must skip the padding too or the next code is read from the wrong byte.
            const size_t bytes = fourBit ? (static_cast<size_t>(value) + 1) / 2 : static_cast<size_t>(value);
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (data.size() - pos < padded) return false;
            for (int i = 0; i < value; ++i) {
                const uint8_t byte = data[pos + static_cast<size_t>(fourBit ? i / 2 : i)];
                put(fourBit ? ((i & 1) ? byte & 0x0F : byte >> 4) : byte);
            }
            pos += padded;
        }
        }
    }
    return true;
}

// Alpha that is zero everywhere means the writer did not use it.
bool alphaUnused(const TRgbaImage& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 0) return false;
    return true;
}

void makeOpaque(TRgbaImage& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
}

// Decodes the pixels at `pixelOffset` (from the start of the header).
std::optional<TRgbaImage> decodeDib(std::span<const uint8_t> dib, const DibHeader& h, size_t paletteEntries,
                                    size_t pixelOffset, bool alphaInFourthByte) {
    // readPalette and subspan both depend on this test. A pixel offset equal to the size passes
    // and gives an empty span.
    if (h.paletteOffset + paletteEntries * h.paletteEntrySize > dib.size() || pixelOffset > dib.size())
        return std::nullopt;
    const Palette palette = readPalette(dib, h, paletteEntries);
    const std::span<const uint8_t> pixels = dib.subspan(pixelOffset);
    if (h.compression != BI_RLE8 && h.compression != BI_RLE4 &&
        static_cast<uint64_t>(rowStride(h)) * static_cast<uint64_t>(h.height) > pixels.size())
        return std::nullopt;
    // Runs of a pixel value code up to 255 pixels in two bytes, so that a picture far larger than
    // its data is refused before its canvas is allocated. A blank 12 MP page holds some 120 pixels
    // a byte; this allows a hundred times more (skips and an early end of the picture included).
    constexpr uint64_t MAX_RUN_LENGTH_PIXELS_PER_BYTE = 16384;
    if ((h.compression == BI_RLE8 || h.compression == BI_RLE4) &&
        !codableIn(static_cast<uint64_t>(h.width), static_cast<uint64_t>(h.height), pixels.size(),
                   MAX_RUN_LENGTH_PIXELS_PER_BYTE))
        return std::nullopt;

    auto image = TRgbaImage::create(h.width, h.height);
    if (!image) return std::nullopt;
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        if (!decodeRunLength(pixels, h, palette, *image)) return std::nullopt;
    } else {
        decodeRows(pixels, h, palette, alphaInFourthByte, *image);
    }
    return image;
}

std::optional<TRgbaImage> bmpImage(std::span<const uint8_t> data) {
    if (data.size() < FILE_HEADER_SIZE || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    const uint32_t pixelOffset = readU32(data, 10);
    const std::span<const uint8_t> dib = data.subspan(FILE_HEADER_SIZE);
    const auto header = parseDibHeader(dib);
    // The pixels may not start before the headers and masks end; this also keeps the subtraction
    // for `room` from wrapping.
    if (!header || pixelOffset < FILE_HEADER_SIZE + header->paletteOffset || pixelOffset > data.size())
        return std::nullopt;
    // A palette may be shorter than its depth allows; it never reaches into the pixels.
    const size_t dibPixelOffset = pixelOffset - FILE_HEADER_SIZE;
    size_t entries = paletteEntriesOf(*header);
    // With a 40-byte header and pixels at file offset 118, (104 - 40) / 4 leaves room for 16
    // entries, even if 256 are due.
    const size_t room = (dibPixelOffset - header->paletteOffset) / header->paletteEntrySize;
    if (entries > room) entries = room;
    auto image = decodeDib(dib, *header, entries, dibPixelOffset, false);
    if (!image) return std::nullopt;
    // Matters for files with an explicit alpha mask whose alpha is all zero; they would otherwise
    // vanish into the white background.
    if (alphaUnused(*image)) makeOpaque(*image);
    return image;
}

} // namespace

std::optional<TIconBitmapInfo> readIconBitmapInfo(std::span<const uint8_t> data) {
    auto header = parseDibHeader(data);
    // A height below 2 would halve to nothing.
    if (!header || header->height < 2) return std::nullopt;
    return TIconBitmapInfo{header->width, header->height / 2, header->bitCount};
}

namespace {

std::optional<TRgbaImage> iconBitmapImage(std::span<const uint8_t> data) {
    auto header = parseDibHeader(data);
    // Run-length data is refused: the mask is located below by counting colour rows of a fixed
    // stride.
    if (!header || header->height < 2 || header->compression == BI_RLE8 || header->compression == BI_RLE4)
        return std::nullopt;
    // Halved before decodeDib, so that its size check and canvas cover the colour rows alone.
    header->height /= 2;
    const size_t entries = paletteEntriesOf(*header);
    // There is no stored pixel offset here, so the pixels are taken to follow the palette
    // directly.
    const size_t pixelOffset = header->paletteOffset + entries * header->paletteEntrySize;
    auto image = decodeDib(data, *header, entries, pixelOffset, true);
    if (!image) return std::nullopt;

    // The transparency mask follows the colour pixels, rows in the same order.
    // Pictures with alpha of their own do without it; a missing mask means opaque.
    if (header->bitCount == 32 && !alphaUnused(*image)) return image;
    makeOpaque(*image);
    // For a 32 x 32 icon at 8 bits with a 40-byte header, the pixels start at 1064 and the mask at
    // 1064 + 32 * 32 = 2088; its 4-byte rows end at 2216.
    const uint64_t maskOffset =
        pixelOffset + static_cast<uint64_t>(rowStride(*header)) * static_cast<uint64_t>(header->height);
    const uint64_t maskStride = (static_cast<uint64_t>(header->width) + 31) / 32 * 4;
    if (maskOffset + maskStride * static_cast<uint64_t>(header->height) <= data.size()) {
        for (int64_t row = 0; row < header->height; ++row) {
            const uint8_t* mask = data.data() + maskOffset + static_cast<uint64_t>(row) * maskStride;
            const int y = destinationRow(*header, row);
            for (int64_t x = 0; x < header->width; ++x)
                if ((mask[x / 8] >> (7 - x % 8)) & 1) image->pixel(static_cast<int>(x), y)[3] = 0;
        }
    }
    return image;
}

} // namespace

std::optional<TBitmap> decodeBmp(std::span<const uint8_t> data) { return flattenOnWhite(bmpImage(data)); }

std::optional<TGreyImage> decodeBmpGrey(std::span<const uint8_t> data) { return greyOnWhite(bmpImage(data)); }

std::optional<TBitmap> decodeIconBitmap(std::span<const uint8_t> data) { return flattenOnWhite(iconBitmapImage(data)); }

std::optional<TGreyImage> decodeIconBitmapGrey(std::span<const uint8_t> data) {
    return greyOnWhite(iconBitmapImage(data));
}

} // namespace barcode
