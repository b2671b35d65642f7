/*
 * Decodes an icon or cursor file by picking one image from its directory and passing only that
 * image's bytes to the PNG or the bitmap decoder. Both entry points go through chooseImage, which
 * checks the directory, bounds the entries against the file and ranks the images by what describe
 * reads from their own headers. Candidates are views into the caller's data, so no image is copied
 * before it is decoded.
 */
#include "picture/IcoFormat.h"

#include "picture/BmpFormat.h"
#include "picture/PngFormat.h"
#include "picture/RgbaImage.h"

#include <algorithm>
#include <array>

namespace barcode {

namespace {

constexpr size_t DIRECTORY_SIZE = 6;
constexpr size_t ENTRY_SIZE = 16;
constexpr std::array<uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The read helpers check no bounds: callers first make sure that the bytes from `offset` on exist.
uint16_t readU16(std::span<const uint8_t> data, size_t offset) {
    return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

uint32_t readU32(std::span<const uint8_t> data, size_t offset) {
    return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8) |
           (static_cast<uint32_t>(data[offset + 2]) << 16) | (static_cast<uint32_t>(data[offset + 3]) << 24);
}

uint32_t readBigU32(std::span<const uint8_t> data, size_t offset) {
    return (static_cast<uint32_t>(data[offset]) << 24) | (static_cast<uint32_t>(data[offset + 1]) << 16) |
           (static_cast<uint32_t>(data[offset + 2]) << 8) | static_cast<uint32_t>(data[offset + 3]);
}

bool isPng(std::span<const uint8_t> image) {
    return image.size() >= PNG_SIGNATURE.size() &&
           std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), image.begin());
}

struct Candidate {
    std::span<const uint8_t> image;
    int64_t area = 0;
    int depth = 0;
};

// Size and depth as the image itself states them (directory entries may be wrong).
std::optional<Candidate> describe(std::span<const uint8_t> image) {
    if (isPng(image)) {
        // The header chunk follows the signature: length, "IHDR", width, height, depth, colour type.
        constexpr size_t IHDR_END = 8 + 8 + 13;
        if (image.size() < IHDR_END) return std::nullopt;
        const int64_t width = readBigU32(image, 16), height = readBigU32(image, 20);
        // Comes before the product below, as two 32-bit sides can multiply past int64_t.
        if (!pictureSizeAllowed(width, height)) return std::nullopt;
        const int bitDepth = image[24], colourType = image[25];
        const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
        // Bits per pixel, to compare with a bitmap's bitCount: 8-bit RGBA gives 8 * 4 = 32, while
        // an 8-bit palette or grey image counts one channel and gives 8.
        return Candidate{image, width * height, bitDepth * channels};
    }
    const auto info = readIconBitmapInfo(image);
    if (!info) return std::nullopt;
    return Candidate{image, info->width * info->height, info->bitCount};
}

// The image of the directory that is read: the largest, the deepest among equals.
std::optional<Candidate> chooseImage(std::span<const uint8_t> data) {
    if (data.size() < DIRECTORY_SIZE || readU16(data, 0) != 0) return std::nullopt;
    const uint16_t kind = readU16(data, 2), count = readU16(data, 4);
    // Kind 1 is an icon, 2 a cursor. The whole directory must be present: two entries need 6 + 16
    // * 2 = 38 bytes.
    if ((kind != 1 && kind != 2) || count == 0 || data.size() < DIRECTORY_SIZE + ENTRY_SIZE * count)
        return std::nullopt;

    std::optional<Candidate> best;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = DIRECTORY_SIZE + ENTRY_SIZE * i;
        // Compared by subtraction once the offset is known to be inside: in a 100-byte file,
        // offset 90 leaves 10 bytes, so a size of 20 is refused.
        const uint64_t size = readU32(data, entry + 8), offset = readU32(data, entry + 12);
        // An entry outside the file means the file is cut short or damaged.
        if (size == 0 || offset > data.size() || size > data.size() - offset) return std::nullopt;
        const auto candidate = describe(data.subspan(static_cast<size_t>(offset), static_cast<size_t>(size)));
        // An image that describe rejects is passed over, not fatal. Comparisons are strict, so the
        // earliest entry wins a full tie.
        if (candidate && (!best || candidate->area > best->area ||
                          (candidate->area == best->area && candidate->depth > best->depth)))
            best = candidate;
    }
    return best;
}

} // namespace

// Only the chosen image is tried: if its decoder fails, no smaller one takes its place.
std::optional<TBitmap> decodeIco(std::span<const uint8_t> data) {
    const auto best = chooseImage(data);
    if (!best) return std::nullopt;
    return isPng(best->image) ? decodePng(best->image) : decodeIconBitmap(best->image);
}

std::optional<TGreyImage> decodeIcoGrey(std::span<const uint8_t> data) {
    const auto best = chooseImage(data);
    if (!best) return std::nullopt;
    return isPng(best->image) ? decodePngGrey(best->image) : decodeIconBitmapGrey(best->image);
}

} // namespace barcode
